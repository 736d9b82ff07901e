#pragma once

#include <cstdint>
#include <string>

#include "view/list_surface.h"

namespace plovik {

/// "Label" followed by the place code in at least two digits: 1 gives "Label01", 23 "Label23".
std::string TargetLabelName(int32_t target);

/// The click handler shared by the window and its controls. Only the pointer's position
/// counts: it picks the place that shows a port for the current number of entries, reads the
/// caption of that place's label, and when the caption names an entry of `PortList` puts
/// "/dev/" + name + line feed on the clipboard. Only once the clipboard took the text does it
/// set `FlashTarget` to the place, for the next tick to highlight. A blank, a caption that is
/// not a listed port, a missing label or a refused clipboard copy nothing and flash nothing;
/// before `PortList` exists a click does nothing.
void HandleClick(ListSurface& view);

}  // namespace plovik
