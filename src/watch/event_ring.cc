#include "watch/event_ring.h"

namespace plovik {

TEventRing& EventRing = *new TEventRing();

void TEventRing::Write(int32_t slot, std::string_view name, int32_t mask, int64_t due) {
  DeviceEvent& event = slots_[static_cast<std::size_t>(slot)];
  // Replaces the text an earlier event left in the slot; the slot keeps owning it.
  event.Name.assign(name);
  event.Mask = mask;
  event.Due = due;
}

void TEventRing::Push(std::string_view name, int32_t mask, int64_t due) {
  const int32_t head = RingHead.load(std::memory_order_acquire);
  const int32_t next = Next(head);
  // Full: the slot after `head` is the consumer's. Sleep until the consumer moves
  // `RingTail` on; only the consumer changes it, so any change frees a slot. Meanwhile
  // further events wait in the kernel's queue.
  for (int32_t tail = RingTail.load(std::memory_order_acquire); tail == next;
       tail = RingTail.load(std::memory_order_acquire)) {
    // A consumer resting until it is woken would otherwise never free a slot.
    WakeConsumer();
    RingTail.wait(tail, std::memory_order_acquire);
  }
  Write(head, name, mask, due);
  RingHead.store(next, std::memory_order_release);
  unannounced_ = true;
}

void TEventRing::WakeConsumer() {
  if (!unannounced_) return;
  unannounced_ = false;
  // After the release store of RingHead that published the entries: see the invariant.
  doorbell_.Ring();
}

bool TEventRing::OpenDoorbell() {
  doorbell_ = EventFd::Create();
  return doorbell_.Valid();
}

const DeviceEvent* TEventRing::Oldest() const {
  const int32_t tail = RingTail.load(std::memory_order_acquire);
  if (tail == RingHead.load(std::memory_order_acquire)) return nullptr;
  return &slots_[static_cast<std::size_t>(tail)];
}

void TEventRing::ConsumeOldest() {
  const int32_t tail = RingTail.load(std::memory_order_acquire);
  if (tail == RingHead.load(std::memory_order_acquire)) return;  // nothing to release
  RingTail.store(Next(tail), std::memory_order_release);
  // Wakes the producer if it sleeps on a full ring; costs no system call otherwise.
  RingTail.notify_one();
}

}  // namespace plovik
