#include "view/click_copy.h"

#include <optional>

#include "ports/port_list.h"
#include "ports/port_paths.h"
#include "view/row_bands.h"
#include "view/view_constants.h"
#include "view/view_state.h"

namespace plovik {

std::string TargetLabelName(int32_t target) {
  std::string name = kLabelNamePrefix;
  if (target >= 0 && target < 10) name += '0';
  name += std::to_string(target);
  return name;
}

void HandleClick(ListSurface& view) {
  if (!PortList) return;
  const int32_t target = ChooseClickTarget(view.PointerInClient(), PortList->Count(), RowBands,
                                           HalfRowBands, view.PanelBounds());
  if (target == kNoTarget) return;

  const std::optional<std::string> caption = view.FindCaption(TargetLabelName(target));
  if (!caption) return;
  // Between a change of the list and the next redraw a label may still show a blank, the
  // empty-list text or a departed port; only a name that is in the list is a device to copy.
  if (PortList->IndexOf(*caption) < 0) return;

  // A refused copy is absorbed here: the clipboard keeps what it held and nothing flashes.
  if (!view.CopyToClipboard(kDevRoot + *caption + kCopyTerminator)) return;
  FlashTarget = target;
}

}  // namespace plovik
