#include "view/port_hint.h"

#include <optional>

#include "ports/port_details.h"
#include "ports/port_list.h"
#include "ports/unlisted_ports.h"
#include "view/click_copy.h"
#include "view/row_bands.h"

namespace plovik {

std::vector<std::string> HintAt(const ListSurface& view, Point pointer, Bounds* area,
                                const PortRoots& roots) {
  if (!PortList) return {};
  const std::optional<ShownPort> port = PortShownAt(view, pointer);
  if (!port) return ExplainUnlistedPorts(roots);

  const RowBand band = TargetBand(port->target, RowBands, HalfRowBands);
  const Bounds panel = view.PanelBounds();
  *area = Bounds{panel.left, band.top, panel.width, band.height};
  return DescribePort(port->name, roots);
}

}  // namespace plovik
