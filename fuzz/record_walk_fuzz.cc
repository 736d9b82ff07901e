// Feeds arbitrary bytes, as one read of an inotify descriptor might return them, to the
// record walk and checks every queued entry against an independent reading of the same
// bytes. When more records come than the ring holds, a consumer thread drains it as the
// tick would, so the walk's wait on a full ring is exercised too.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "watch/event_ring.h"
#include "watch/record_walk.h"
#include "watch/watch_constants.h"

namespace {

using plovik::DeviceEvent;

constexpr int64_t kNow = 1000;
int64_t FixedClock() { return kNow; }

uint32_t U32At(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The records the walk must queue: every whole one from the start, up to the first that
// is cut off by the end of the bytes.
std::vector<DeviceEvent> ExpectedEntries(const uint8_t* data, std::size_t size) {
  std::vector<DeviceEvent> expected;
  std::size_t offset = 0;
  while (size - offset >= 16) {
    const uint32_t mask = U32At(data + offset + 4);
    const uint64_t len = U32At(data + offset + 12);
    if (len > size - offset - 16) break;
    std::string name(reinterpret_cast<const char*>(data + offset + 16), len);
    while (!name.empty() && name.back() == '\0') name.pop_back();
    expected.push_back(
        {name, static_cast<int32_t>(mask), kNow + ((mask & (0x100 | 0x4)) ? 100 : 0)});
    offset += 16 + len;
  }
  return expected;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace plovik;
  size = std::min(size, kReadBufferSize);  // one read never returns more
  const std::vector<DeviceEvent> expected = ExpectedEntries(data, size);
  const std::span bytes(reinterpret_cast<const std::byte*>(data), size);

  TEventRing ring;
  std::vector<DeviceEvent> taken;
  auto drain = [&] {
    while (const DeviceEvent* entry = ring.Oldest()) {
      taken.push_back(*entry);
      ring.ConsumeOldest();
    }
  };
  std::size_t queued = 0;
  if (expected.size() < static_cast<std::size_t>(kRingSize)) {
    queued = QueueEventRecords(bytes, ring, FixedClock);
    drain();
  } else {
    std::atomic<bool> walked{false};
    std::thread consumer([&] {
      for (bool last = false; !last; std::this_thread::yield()) {
        last = walked.load();
        drain();
      }
    });
    queued = QueueEventRecords(bytes, ring, FixedClock);
    walked = true;
    consumer.join();
  }

  Check(queued == expected.size());
  Check(taken.size() == expected.size());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    Check(taken[i].Name == expected[i].Name);
    Check(taken[i].Mask == expected[i].Mask);
    Check(taken[i].Due == expected[i].Due);
  }
  return 0;
}
