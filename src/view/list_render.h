#pragma once

#include "view/list_surface.h"

namespace plovik {

/// Shows `PortList` in the four-row block of `view`: a list of one to three names centred
/// vertically, four or more as four consecutive entries from `TopIndex` with the arrows
/// telling whether entries are hidden above or below. Writes all seven row captions and
/// both arrow captions, never the empty text. Brings `TopIndex` into range and stores it
/// back (0 for four entries or fewer). Does nothing while `PortList` does not exist.
void RenderList(ListSurface& view);

/// The tick's redraw stage: when `RefreshPending` is set, `RenderList` and clear the flag;
/// otherwise writes no caption at all.
void RenderListIfPending(ListSurface& view);

}  // namespace plovik
