#pragma once

#include <cstddef>
#include <span>

#include "watch/clock.h"
#include "watch/event_ring.h"

namespace plovik {

/// Walks the bytes one read of an inotify descriptor returned and queues every whole
/// `inotify_event` record in them into `ring`, in order: `Name` is the record's name with
/// its trailing NUL fill stripped (nothing else converted), `Mask` the record's mask as
/// delivered, `Due` a fresh `clock` reading, plus kCreateDelayMs when the IN_CREATE or
/// IN_ATTRIB bit is set. Never reads outside `bytes`: a record whose header or name would run past
/// the end ends the walk. Blocks while the ring is full (see `TEventRing::Push`). Returns the
/// number of records queued.
std::size_t QueueEventRecords(std::span<const std::byte> bytes, TEventRing& ring, ClockFn clock);

}  // namespace plovik
