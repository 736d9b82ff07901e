#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "watch/event_ring.h"
#include "watch/port_events.h"
#include "watch/ring_test_access.h"
#include "watch/window_title.h"

namespace plovik::testing {

/// Appends one `inotify_event` record laid out as the kernel writes it: the 16-byte
/// header, then `len` bytes of name, `name` followed by NUL fill (`name` must fit in `len`).
inline void AppendRecord(std::vector<std::byte>& buffer, uint32_t mask, uint32_t len,
                         std::string_view name = {}, int32_t wd = 1, uint32_t cookie = 0) {
  const uint32_t header[4] = {static_cast<uint32_t>(wd), mask, cookie, len};
  const std::size_t start = buffer.size();
  buffer.resize(start + sizeof header + len);
  std::memcpy(buffer.data() + start, header, sizeof header);
  if (!name.empty()) std::memcpy(buffer.data() + start + sizeof header, name.data(), name.size());
}

/// `prefix` followed by `n` in decimal ("e", 3 gives "e3"). Built by appending:
/// gcc 12 at -O3 reports a false -Wrestrict overlap inside `"e" + std::to_string(n)`.
inline std::string Numbered(std::string prefix, int n) {
  prefix += std::to_string(n);
  return prefix;
}

/// The number of the system call thread `tid` of this process is blocked in, or -1 while
/// it runs (read from /proc/self/task/TID/syscall).
inline long BlockingSyscall(long tid) {
  std::ifstream syscallFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long nr = -1;
  if (!(syscallFile >> nr)) return -1;  // "running"
  return nr;
}

/// A fake millisecond clock whose reading tests set. Atomic: watcher threads read it.
inline std::atomic<int64_t> fakeNow{0};
inline int64_t FakeClock() { return fakeNow.load(); }

/// Whatever is still pending in `ring`, oldest first, with the ring left empty.
inline std::vector<DeviceEvent> Drain(TEventRing& ring) {
  std::vector<DeviceEvent> taken;
  while (const DeviceEvent* entry = ring.Oldest()) {
    taken.push_back(*entry);
    ring.ConsumeOldest();
  }
  return taken;
}

/// The window title as the event stages see it: every title set on it, in order.
class RecordingTitle : public WindowTitle {
 public:
  std::vector<std::string> titles;

  void SetTitle(const std::string& text) override { titles.push_back(text); }
};

/// What the event application reports, as one line per call in the order of the calls:
/// "arrived NAME", "left NAME", "no port NAME", "rescan", "applied".
class RecordingEvents : public PortEvents {
 public:
  std::vector<std::string> calls;
  /// Run by a rescan after it is recorded, as the real rebuild would change the list.
  std::function<void()> onRescan;

  void PortArrived(const std::string& name) override { calls.push_back("arrived " + name); }
  void PortLeft(const std::string& name) override { calls.push_back("left " + name); }
  void ArrivalFoundNoPort(const std::string& name) override { calls.push_back("no port " + name); }
  void RescanNeeded() override {
    calls.push_back("rescan");
    if (onRescan) onRescan();
  }
  void EntryApplied() override { calls.push_back("applied"); }
};

}  // namespace plovik::testing

namespace plovik {
inline bool operator==(const DeviceEvent& a, const DeviceEvent& b) {
  return a.Name == b.Name && a.Mask == b.Mask && a.Due == b.Due;
}
// For gtest's printing of mismatches.
inline void PrintTo(const DeviceEvent& e, std::ostream* os) {
  *os << "{\"" << e.Name << "\" (" << e.Name.size() << " bytes), mask 0x" << std::hex << e.Mask
      << std::dec << ", due " << e.Due << "}";
}
}  // namespace plovik
