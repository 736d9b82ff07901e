#pragma once

#include <functional>
#include <string>

#include "toolkit/component.h"

namespace plovik {

/// Watches a file descriptor from the GUI main loop: while it is enabled and the descriptor
/// is readable, OnReadable runs on the GUI thread, again at each main-loop iteration for as
/// long as the descriptor stays readable (so OnReadable must drain it). The watch neither
/// owns nor closes the descriptor.
class TDescriptorWatch : public TComponent {
 public:
  TDescriptorWatch(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  ~TDescriptorWatch() override;

  /// Starts watching `fd` (stops watching the previous one first). A negative `fd` only
  /// stops the watch.
  void Watch(int fd);
  bool Enabled() const { return source_ != 0; }
  std::function<void()> OnReadable;

 private:
  unsigned int source_ = 0;
};

}  // namespace plovik
