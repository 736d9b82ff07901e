#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/event_fd.h"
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
/// - Doorbell (when opened): the producer rings it only after its release store of
///   `RingHead`, and the consumer drains it before it loads `RingHead`. So an entry that a
///   consumer's look missed was published after that drain, and its ring, which follows,
///   leaves the doorbell readable: a consumer that rests until the doorbell is readable never
///   rests past a pending entry.
class TEventRing {
 public:
  TEventRing() = default;
  TEventRing(const TEventRing&) = delete;
  TEventRing& operator=(const TEventRing&) = delete;

  // Producer side (one thread only).

  /// Queues an event. While the ring is full it sleeps until the consumer has released a
  /// slot; it never overwrites a pending entry and uses no processor time while it waits.
  void Push(std::string_view name, int32_t mask, int64_t due);
  /// Rings the doorbell when something was pushed since the last ring: call it once after
  /// each batch of pushes. A push that finds the ring full rings it too, before it sleeps.
  /// Does nothing without a doorbell.
  void WakeConsumer();

  // Consumer side (one thread only).

  /// The oldest pending entry, or nullptr when the ring is empty. Both indices are read
  /// afresh, so an entry published a moment ago is seen. The entry stays valid, and is
  /// not touched by the producer, until `ConsumeOldest`.
  const DeviceEvent* Oldest() const;
  /// Releases the oldest pending entry to the producer; does nothing on an empty ring.
  void ConsumeOldest();

  /// Opens the doorbell, readable whenever the producer has published entries since the
  /// consumer last drained it. Call once, before the producer starts. False when no eventfd
  /// could be had; the ring then works as before, only nobody is woken.
  bool OpenDoorbell();
  /// The doorbell's descriptor for a main loop to watch; -1 while it is not open.
  int DoorbellFd() const { return doorbell_.Fd(); }
  /// Makes the doorbell unreadable again; call it before looking at the ring (see the
  /// invariant above). Returns whether it had been rung.
  bool DrainDoorbell() { return doorbell_.Drain(); }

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
  /// Opened before the producer starts and never changed afterwards.
  EventFd doorbell_;
  /// Producer only: entries were published since the doorbell last rang.
  bool unannounced_ = false;
};

/// The program's one event ring, between `TCheckThread` and the refresh tick. It is never
/// destroyed: the watcher thread is detached and may still be writing a slot while the
/// process runs its exit handlers.
extern TEventRing& EventRing;

}  // namespace plovik
