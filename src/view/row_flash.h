#pragma once

#include "view/list_surface.h"

namespace plovik {

/// The tick's highlight stage. `FlashTarget` 0: nothing. A place code: the box is put over
/// that place's band with the rule's left edge and width, shown, and `FlashTarget` becomes
/// 100. 100 (or more): the box is hidden and `FlashTarget` becomes 0. So a copied row is
/// highlighted for one tick. Any other value hides nothing, shows nothing and resets to 0.
void UpdateRowFlash(ListSurface& view);

}  // namespace plovik
