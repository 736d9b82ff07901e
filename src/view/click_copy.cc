#include "view/click_copy.h"

#include "facts/stable_paths.h"
#include "ports/port_list.h"
#include "ports/port_paths.h"
#include "view/row_bands.h"
#include "view/view_constants.h"
#include "view/view_state.h"

namespace plovik {
namespace {

// Puts `text` on the clipboard and asks for the flash of `target`. A refused copy is
// absorbed here: the clipboard keeps what it held and nothing flashes.
void CopyAndFlash(ListSurface& view, int32_t target, const std::string& text) {
  if (!view.CopyToClipboard(text)) return;
  FlashTarget = target;
}

}  // namespace

std::string TargetLabelName(int32_t target) {
  std::string name = kLabelNamePrefix;
  if (target >= 0 && target < 10) name += '0';
  name += std::to_string(target);
  return name;
}

std::optional<ShownPort> PortShownAt(const ListSurface& view, Point pointer) {
  if (!PortList) return std::nullopt;
  const int32_t target =
      ChooseClickTarget(pointer, PortList->Count(), RowBands, HalfRowBands, view.PanelBounds());
  if (target == kNoTarget) return std::nullopt;

  std::optional<std::string> caption = view.FindCaption(TargetLabelName(target));
  if (!caption) return std::nullopt;
  // Between a change of the list and the next redraw a label may still show a blank, the
  // empty-list text or a departed port; only a name that is in the list is a device.
  if (PortList->IndexOf(*caption) < 0) return std::nullopt;
  return ShownPort{target, std::move(*caption)};
}

void HandleClick(ListSurface& view) {
  const std::optional<ShownPort> port = PortShownAt(view, view.PointerInClient());
  if (!port) return;
  CopyAndFlash(view, port->target, kDevRoot + port->name + kCopyTerminator);
}

void HandleMiddleClick(ListSurface& view, const PortRoots& roots) {
  const std::optional<ShownPort> port = PortShownAt(view, view.PointerInClient());
  if (!port) return;
  CopyAndFlash(view, port->target, StablePath(port->name, roots) + kCopyTerminator);
}

}  // namespace plovik
