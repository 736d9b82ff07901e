#pragma once

#include "os/unique_fd.h"

namespace plovik {

/// Owns an eventfd (close-on-exec, non-blocking) used as a doorbell between threads: one side
/// rings it, the other sees its descriptor become readable in a main loop or in poll() and
/// drains it. It carries no data; the doorbell only says "look again".
class EventFd {
 public:
  /// An owner holding nothing; `Valid()` is false and `Ring` and `Drain` do nothing.
  EventFd() = default;
  /// Makes the eventfd. Returns an owner holding nothing when the system refuses one (no
  /// descriptors left); errno then tells why.
  static EventFd Create();

  bool Valid() const { return fd_.Valid(); }
  /// The descriptor to watch for readability; -1 when `Valid()` is false.
  int Fd() const { return fd_.Get(); }

  /// Makes the descriptor readable until the next `Drain`. Safe from any thread; never
  /// blocks (a counter already at its limit is readable anyway).
  void Ring() const;
  /// Makes the descriptor unreadable again. Returns whether it had been rung since the
  /// last drain. Never blocks.
  bool Drain() const;

 private:
  explicit EventFd(int fd) : fd_(fd) {}
  UniqueFd fd_;
};

}  // namespace plovik
