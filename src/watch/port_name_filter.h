#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace plovik {

/// Tells the /dev events that can concern a port from those that cannot, so a storm of
/// unrelated events (udev, device-mapper, loop devices) never queues in front of a port.
///
/// A name can concern a port when it has a TTY class entry now, or had one when the filter
/// was made, or when an earlier event of the same name passed: such names are remembered
/// for good. That keeps every deletion of a name that could be listed, because a port's
/// class entry may already be gone when the deletion of its node is read, while the kernel
/// makes the class entry before the node.
class TPortNameFilter {
 public:
  /// Remembers every name in the TTY class directory `ttyClassRoot` (ends in '/') as it is
  /// now. A directory that cannot be read remembers nothing.
  explicit TPortNameFilter(std::string ttyClassRoot);

  /// True when an event with `name` and `mask` (as the kernel delivered it) must be queued:
  /// every kernel notice (IN_Q_OVERFLOW, IN_IGNORED, IN_UNMOUNT, or no name at all), every
  /// remembered name, and every name whose class entry exists now or cannot be ruled out
  /// (it is remembered from then on). False only when the class entry is known to be absent.
  bool Passes(std::string_view name, uint32_t mask);

 private:
  std::string classRoot_;
  std::unordered_set<std::string> remembered_;
  /// Reused for the path of every lookup, so a storm costs no allocation per event.
  std::string path_;
};

}  // namespace plovik
