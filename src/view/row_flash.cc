#include "view/row_flash.h"

#include "view/row_bands.h"
#include "view/view_constants.h"
#include "view/view_state.h"

namespace plovik {

void UpdateRowFlash(ListSurface& view) {
  if (FlashTarget == kNoTarget) return;
  if (FlashTarget >= kFlashShowing) {
    view.HideFlash();
    FlashTarget = kNoTarget;
    return;
  }
  const RowBand band = TargetBand(FlashTarget, RowBands, HalfRowBands);
  if (band.height <= 0) {
    // Not a place code: there is no band to show, and leaving it would retry every tick.
    FlashTarget = kNoTarget;
    return;
  }
  const Bounds panel = view.PanelBounds();
  view.ShowFlash(Bounds{panel.left, band.top, panel.width, band.height});
  FlashTarget = kFlashShowing;
}

}  // namespace plovik
