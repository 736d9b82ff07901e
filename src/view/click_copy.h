#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ports/port_paths.h"
#include "view/list_surface.h"

namespace plovik {

/// "Label" followed by the place code in at least two digits: 1 gives "Label01", 23 "Label23".
std::string TargetLabelName(int32_t target);

/// A listed port at the place where the view shows it.
struct ShownPort {
  int32_t target = 0;  ///< the place: 1..4 for a row, 12, 23 or 34 for a half row
  std::string name;    ///< what that place's label shows, an entry of `PortList`
};

/// The port the view shows at `pointer` (client coordinates), picked exactly as a click there
/// picks it: the place for the current number of entries, and that place's caption only when
/// it names an entry of `PortList`. Nothing before `PortList` exists, off every place, for a
/// missing label, or where the label shows a blank, the empty-list text or a departed port.
std::optional<ShownPort> PortShownAt(const ListSurface& view, Point pointer);

/// The click handler shared by the window and its controls. Only the pointer's position
/// counts: for the port shown there (see PortShownAt) it puts "/dev/" + name + line feed on
/// the clipboard. Only once the clipboard took the text does it set `FlashTarget` to the
/// place, for the next tick to highlight. Anywhere else, or when the clipboard refuses the
/// text, it copies nothing and flashes nothing.
void HandleClick(ListSurface& view);

/// The middle-button click: as HandleClick, but the text is the port's stable path (its
/// by-id link, else its by-path link, else its node; see StablePath) + line feed, read from
/// the system under `roots` at the moment of the click.
void HandleMiddleClick(ListSurface& view, const PortRoots& roots = {});

}  // namespace plovik
