#include "watch/record_walk.h"

#include <sys/inotify.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "watch/watch_constants.h"

namespace plovik {

static_assert(sizeof(inotify_event) == kEventHeaderSize);

namespace {

uint32_t ReadU32(const std::byte* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

bool QueueEvent(std::string_view name, uint32_t mask, TEventRing& ring, ClockFn clock,
                TPortNameFilter* filter) {
  if (filter != nullptr && !filter->Passes(name, mask)) return false;
  int64_t due = clock();
  if ((mask & (kInCreate | kInAttrib)) != 0) due += kCreateDelayMs;
  ring.Push(name, static_cast<int32_t>(mask), due);
  return true;
}

std::size_t QueueEventRecords(std::span<const std::byte> bytes, TEventRing& ring, ClockFn clock,
                              TPortNameFilter* filter) {
  std::size_t queued = 0;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const std::size_t left = bytes.size() - offset;
    if (left < kEventHeaderSize) break;  // a cut header: nothing more to trust here
    const std::byte* record = bytes.data() + offset;
    // The buffer carries no alignment promise, so the fields are copied out, not cast.
    const uint32_t mask = ReadU32(record + offsetof(inotify_event, mask));
    const std::size_t len = ReadU32(record + offsetof(inotify_event, len));
    if (len > left - kEventHeaderSize) break;  // a name cut off by the end of the read

    const char* name = reinterpret_cast<const char*>(record + kEventHeaderSize);
    std::size_t nameLength = len;
    while (nameLength > 0 && name[nameLength - 1] == '\0') --nameLength;

    if (QueueEvent(std::string_view(name, nameLength), mask, ring, clock, filter)) ++queued;
    offset += kEventHeaderSize + len;
  }
  return queued;
}

}  // namespace plovik
