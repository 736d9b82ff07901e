#pragma once

#include <string>

#include "ports/port_paths.h"
#include "ports/serial_port.h"
#include "watch/clock.h"
#include "watch/event_ring.h"
#include "watch/window_title.h"

namespace plovik {

/// Decides whether a bare TTY name is a usable serial port right now.
using PortQualifier = bool (*)(const std::string& name, const PortRoots& roots);

/// First stage of the refresh tick (GUI thread only). Applies the due entries of `ring`
/// to `PortList`, oldest first, and stops at the first entry not yet due, so later entries
/// wait even when they are due. For each applied entry a listed entry of that name (exact
/// match) is deleted; then an arrival (mask exactly IN_CREATE) whose name `qualifies` is
/// appended with the end of the list requested, the notice "☑  name" and the arrival
/// sound request; a departure (mask exactly IN_DELETE) of a listed name gives the notice
/// "☒  name" and the departure sound request; any other mask changes nothing more.
/// Every applied entry is released to the producer and sets `RefreshPending`. Before
/// `PortList` exists, due entries are released without any other effect.
void ApplyDeviceEvents(WindowTitle& title, ClockFn clock = MilliClock,
                       PortQualifier qualifies = IsSerialPort, TEventRing& ring = EventRing);

/// Last stage of the refresh tick (GUI thread only). Once a title notice has been up for
/// strictly more than kNoticeTimeoutMs, puts the resting title back and clears
/// `NoticeTime`; otherwise does nothing.
void ExpireTitleNotice(WindowTitle& title, ClockFn clock = MilliClock);

}  // namespace plovik
