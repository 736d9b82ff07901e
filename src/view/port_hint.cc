#include "view/port_hint.h"

#include <algorithm>
#include <optional>

#include "ports/port_list.h"
#include "view/click_copy.h"
#include "view/row_bands.h"
#include "words/departure_lines.h"
#include "words/port_details.h"
#include "words/portless_usb.h"
#include "words/unlisted_ports.h"

namespace plovik {
namespace {

/// `area`, which holds `pointer`, cut down to the place around it where no listed port
/// shows: the tooltip asked for there holds only until the pointer reaches a port's place.
Bounds BlankPlace(const ListSurface& view, Point pointer, const Bounds& area) {
  if (pointer.x < area.left || pointer.x >= area.left + area.width || pointer.y < area.top ||
      pointer.y >= area.top + area.height) {
    return area;  // not the place under the pointer: nothing to cut it down to
  }
  // Ports show only within the rule's extent, across all of it.
  const Bounds panel = view.PanelBounds();
  int left = area.left;
  int right = area.left + area.width - 1;
  if (pointer.x >= panel.left && pointer.x < panel.left + panel.width) {
    left = std::max(left, panel.left);
    right = std::min(right, panel.left + panel.width - 1);
  } else if (pointer.x < panel.left) {
    right = std::min(right, panel.left - 1);
  } else {
    left = std::max(left, panel.left + panel.width);
  }
  int top = pointer.y;
  int bottom = pointer.y;
  while (top > area.top && !PortShownAt(view, Point{pointer.x, top - 1})) --top;
  while (bottom < area.top + area.height - 1 && !PortShownAt(view, Point{pointer.x, bottom + 1})) {
    ++bottom;
  }
  return Bounds{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

std::vector<std::string> BlankPlaceLines(const FactContext& context) {
  // One reading of the process table answers every question this showing asks of it.
  ProcessTable processes(context.proc);
  std::vector<std::string> lines = DescribeRecentDepartures(context, processes);
  for (std::string& line : ExplainPortlessUsbDevices(context, processes)) {
    lines.push_back(std::move(line));
  }
  for (std::string& line : ExplainUnlistedPorts(context.ports)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> HintAt(const ListSurface& view, Point pointer, Bounds* area,
                                const FactContext& context) {
  if (!PortList) return {};
  const std::optional<ShownPort> port = PortShownAt(view, pointer);
  if (!port) {
    *area = BlankPlace(view, pointer, *area);
    return BlankPlaceLines(context);
  }

  const RowBand band = TargetBand(port->target, RowBands, HalfRowBands);
  const Bounds panel = view.PanelBounds();
  *area = Bounds{panel.left, band.top, panel.width, band.height};
  ProcessTable processes(context.proc);
  return DescribePort(port->name, context, processes);
}

}  // namespace plovik
