#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "watch/watch_constants.h"

namespace plovik {

/// One queued device event: a slot of the event ring.
struct DeviceEvent {
  /// The entry name as the kernel delivered it, trailing NUL fill removed; empty when the
  /// event carries no name. Owned by the slot.
  std::string Name;
  /// The event's mask exactly as delivered (IN_CREATE, IN_DELETE, IN_ISDIR beside them,
  /// kernel notices such as IN_Q_OVERFLOW or IN_IGNORED).
  int32_t Mask = 0;
  /// Millisecond-clock reading from which the event may be applied.
  int64_t Due = 0;
};

/// A fixed ring of kRingSize `DeviceEvent` slots between exactly one producer thread (the
/// watcher) and exactly one consumer thread (the refresh tick). No lock: the two index
/// stores are the publication points.
///
/// Invariants:
/// - `RingHead` is the slot the producer writes next; only the producer stores it.
///   `RingTail` is the slot the consumer reads next; only the consumer stores it.
/// - Both stay in 0 .. kRingSize - 1 and only move forward: index := (index + 1) mod kRingSize.
/// - Empty when `RingHead` == `RingTail`; the pending entries are the slots from `RingTail`
///   up to, not including, `RingHead`, oldest first. So at most kRingSize - 1 entries are
///   pending: the producer never fills the slot just behind `RingTail`, because that would
///   make a full ring look empty, and never writes a slot the consumer has not released.
/// - The producer writes every field of slot `RingHead` before its release store of
///   `RingHead`; the consumer's acquire load of `RingHead` comes before it reads a slot.
///   The consumer is done with slot `RingTail` before its release store of `RingTail`; the
///   producer's acquire load of `RingTail` comes before it overwrites a slot.
class TEventRing {
 public:
  TEventRing() = default;
  TEventRing(const TEventRing&) = delete;
  TEventRing& operator=(const TEventRing&) = delete;

  // Producer side (one thread only).

  /// Queues an event. While the ring is full it sleeps until the consumer has released a
  /// slot; it never overwrites a pending entry and uses no processor time while it waits.
  void Push(std::string_view name, int32_t mask, int64_t due);

  // Consumer side (one thread only).

  /// The oldest pending entry, or nullptr when the ring is empty. Both indices are read
  /// afresh, so an entry published a moment ago is seen. The entry stays valid, and is
  /// not touched by the producer, until `ConsumeOldest`.
  const DeviceEvent* Oldest() const;
  /// Releases the oldest pending entry to the producer; does nothing on an empty ring.
  void ConsumeOldest();

 private:
  // Tests look at the indices and fill the ring without waiting.
  friend struct TEventRingTestAccess;

  static int32_t Next(int32_t index) { return (index + 1) % kRingSize; }
  void Write(int32_t slot, std::string_view name, int32_t mask, int64_t due);

  std::array<DeviceEvent, kRingSize> slots_{};
  /// Written by the producer only (release); read with acquire loads.
  std::atomic<int32_t> RingHead{0};
  /// Written by the consumer only (release); read with acquire loads. The producer also
  /// sleeps on it (atomic wait) while the ring is full.
  std::atomic<int32_t> RingTail{0};
};

/// The program's one event ring, between `TCheckThread` and the refresh tick. It is never
/// destroyed: the watcher thread is detached and may still be writing a slot while the
/// process runs its exit handlers.
extern TEventRing& EventRing;

}  // namespace plovik
