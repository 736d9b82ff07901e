#pragma once

#include <functional>
#include <string>

#include "toolkit/component.h"

namespace plovik {

/// A main-loop timer: OnTimer runs on the GUI thread every Interval ms while enabled, the
/// first time one interval after it was enabled (or after the delay given to `Restart`).
class TTimer : public TComponent {
 public:
  TTimer(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  ~TTimer() override;

  unsigned int Interval = 1000;
  bool Enabled() const { return source_ != 0; }
  /// Enabling a disabled timer starts it one interval from now; enabling an enabled one, or
  /// disabling a disabled one, changes nothing.
  void SetEnabled(bool enabled);
  /// Enables the timer, or moves its next run, so that OnTimer runs `delayMs` from now (0:
  /// as soon as the main loop is free), then every Interval ms. May be called from OnTimer.
  void Restart(unsigned int delayMs);
  std::function<void()> OnTimer;

 private:
  static int Fire(void* self);
  unsigned int source_ = 0;
  /// The running source was armed with a first delay other than Interval.
  bool firstDelay_ = false;
};

}  // namespace plovik
