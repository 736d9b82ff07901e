#pragma once

#include <string>
#include <vector>

#include "facts/hardware_database.h"
#include "facts/usb_paths.h"
#include "os/clock.h"
#include "ports/port_paths.h"
#include "view/list_surface.h"

namespace plovik {

/// The tooltip lines for the pointer at `pointer` (client coordinates), raw as read. Over a
/// listed port (the one a click there would copy, see PortShownAt): the lines describing
/// that port, and `*area` becomes its place, the band across the rule's extent. Anywhere
/// else in the window: the ports that left lately and why (judged now, at `clock`'s
/// reading), the USB serial devices that have no port, then why each TTY with a driver that
/// is not listed is left out; and `*area` (when it holds `pointer` on entry) is cut down to
/// the part of it where no port shows. No lines before `PortList` exists. The system under
/// `roots` and `usbRoots` is read at each call and nothing is kept, so a tooltip never shows
/// stale facts. Names a USB device does not give itself come from `lookup`, in both places.
std::vector<std::string> HintAt(const ListSurface& view, Point pointer, Bounds* area,
                                const PortRoots& roots = {}, const UsbRoots& usbRoots = {},
                                ClockFn clock = MilliClock,
                                HardwareNameLookup lookup = HardwareDatabaseNames);

}  // namespace plovik
