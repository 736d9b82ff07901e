#pragma once

#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "view/list_surface.h"

namespace plovik {

/// The tooltip lines for the pointer at `pointer` (client coordinates), raw as read. Over a
/// listed port (the one a click there would copy, see PortShownAt): the lines describing
/// that port, with the names it had before that the departure memory knows of and someone
/// still holds, and `*area` becomes its place, the band across the rule's extent. Anywhere
/// else in the window: the ports that left lately and why (judged now, at `clock`'s
/// reading), the USB serial devices that have no port, then why each TTY with a driver that
/// is not listed is left out; and `*area` (when it holds `pointer` on entry) is cut down to
/// the part of it where no port shows. No lines before `PortList` exists. The system where
/// `context` points is read at each call, the process table once for all the lines, and
/// nothing is kept, so a tooltip never shows stale facts. Names a USB device does not give
/// itself come from `context.lookup`, in both places.
std::vector<std::string> HintAt(const ListSurface& view, Point pointer, Bounds* area,
                                const FactContext& context = {});

/// The lines of a place where no port shows: the ports that left lately and why, the USB
/// serial devices that have no port, then why each TTY with a driver that is not listed is
/// left out; the process table read once for all of them.
std::vector<std::string> BlankPlaceLines(const FactContext& context = {});

}  // namespace plovik
