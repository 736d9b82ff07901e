#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "os/clock.h"
#include "watch/event_ring.h"
#include "watch/port_name_filter.h"

namespace plovik {

/// Queues one event into `ring` unless `filter` (when given) turns it away: `Name` is
/// `name`, `Mask` is `mask` unchanged, `Due` a fresh `clock` reading, plus kCreateDelayMs
/// when the IN_CREATE or IN_ATTRIB bit is set. Blocks while the ring is full (see
/// `TEventRing::Push`). Returns whether the event was queued.
bool QueueEvent(std::string_view name, uint32_t mask, TEventRing& ring, ClockFn clock,
                TPortNameFilter* filter = nullptr);

/// Walks the bytes one read of an inotify descriptor returned and queues every whole
/// `inotify_event` record in them, in order, through `QueueEvent`: the name is the record's
/// name with its trailing NUL fill stripped (nothing else converted), the mask the record's
/// mask as delivered. Never reads outside `bytes`: a record whose header or name would run
/// past the end ends the walk. Returns the number of records queued (those `filter` turned
/// away not counted).
std::size_t QueueEventRecords(std::span<const std::byte> bytes, TEventRing& ring, ClockFn clock,
                              TPortNameFilter* filter = nullptr);

}  // namespace plovik
