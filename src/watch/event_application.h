#pragma once

#include <string>

#include "os/clock.h"
#include "ports/port_paths.h"
#include "ports/serial_port.h"
#include "watch/event_ring.h"
#include "watch/port_events.h"
#include "watch/window_title.h"

namespace plovik {

/// Decides whether a bare TTY name is a usable serial port right now.
using PortQualifier = bool (*)(const std::string& name, const PortRoots& roots);

/// First stage of the refresh tick (GUI thread only). Applies the due entries of `ring`
/// to `PortList`, oldest first, and stops at the first entry not yet due, so later entries
/// wait even when they are due. Names are compared exactly.
/// - An attribute change (mask exactly IN_ATTRIB) of a name not listed is an arrival if the
///   name `qualifies` now; of a listed name it does nothing at all.
/// - For every other entry with a name, a listed entry of that name is deleted first; then
///   an arrival (mask exactly IN_CREATE) whose name `qualifies` is appended, and one that
///   does not is told to `events` as found no port; a departure (mask exactly IN_DELETE) of
///   a listed name is told to `events` and gives the notice "☒  name" and the departure
///   sound request; any other mask changes nothing more.
/// - An arrival appended is told to `events` and gives the notice "☑  name" and the arrival
///   sound request.
/// - A nameless entry with IN_Q_OVERFLOW tells `events` a rescan is needed, without notice
///   or sound; any other nameless entry changes nothing.
/// `qualifies` looks under `roots`. Every applied entry is released to the producer and told
/// to `events` as applied. Before `PortList` exists, due entries are released and told as
/// applied, without any other effect.
void ApplyDeviceEvents(WindowTitle& title, PortEvents& events, ClockFn clock = MilliClock,
                       PortQualifier qualifies = IsSerialPort, TEventRing& ring = EventRing,
                       const PortRoots& roots = PortRoots{});

}  // namespace plovik
