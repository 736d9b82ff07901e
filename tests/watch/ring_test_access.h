#pragma once

#include <cstdint>
#include <string_view>

#include "watch/event_ring.h"

namespace plovik {

/// What tests and benchmarks see of a ring beyond its two sides: the indices, and a push
/// that refuses rather than waits when the ring is full. Run on the producer's thread.
struct TEventRingTestAccess {
  static int32_t Head(const TEventRing& ring) {
    return ring.RingHead.load(std::memory_order_acquire);
  }
  static int32_t Tail(const TEventRing& ring) {
    return ring.RingTail.load(std::memory_order_acquire);
  }
  static bool TryPush(TEventRing& ring, std::string_view name, int32_t mask, int64_t due) {
    const int32_t head = Head(ring);
    const int32_t next = TEventRing::Next(head);
    if (next == Tail(ring)) return false;
    ring.Write(head, name, mask, due);
    ring.RingHead.store(next, std::memory_order_release);
    return true;
  }
};

namespace testing {

/// Queues an event unless kRingSize - 1 entries are pending; false, with nothing changed,
/// when the ring is full.
inline bool TryPush(TEventRing& ring, std::string_view name, int32_t mask, int64_t due) {
  return TEventRingTestAccess::TryPush(ring, name, mask, due);
}
/// Number of pending entries, 0 .. kRingSize - 1 (a snapshot).
inline int32_t Pending(const TEventRing& ring) {
  const int32_t tail = TEventRingTestAccess::Tail(ring);
  const int32_t head = TEventRingTestAccess::Head(ring);
  return (head - tail + kRingSize) % kRingSize;
}
inline int32_t Head(const TEventRing& ring) { return TEventRingTestAccess::Head(ring); }
inline int32_t Tail(const TEventRing& ring) { return TEventRingTestAccess::Tail(ring); }

}  // namespace testing
}  // namespace plovik
