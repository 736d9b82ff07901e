#pragma once

#include <functional>
#include <string>

#include "toolkit/component.h"

namespace plovik {

/// A main-loop timer: OnTimer runs on the GUI thread every Interval ms while enabled, the
/// first time one interval after it was enabled.
class TTimer : public TComponent {
 public:
  TTimer(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  ~TTimer() override;

  unsigned int Interval = 1000;
  bool Enabled() const { return source_ != 0; }
  void SetEnabled(bool enabled);
  std::function<void()> OnTimer;

 private:
  static int Fire(void* self);
  unsigned int source_ = 0;
};

}  // namespace plovik
