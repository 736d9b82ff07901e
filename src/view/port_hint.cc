#include "view/port_hint.h"

#include <optional>

#include "ports/port_details.h"
#include "ports/port_list.h"
#include "ports/portless_usb.h"
#include "ports/unlisted_ports.h"
#include "view/click_copy.h"
#include "view/row_bands.h"
#include "watch/departures.h"

namespace plovik {

std::vector<std::string> HintAt(const ListSurface& view, Point pointer, Bounds* area,
                                const PortRoots& roots, const UsbRoots& usbRoots, ClockFn clock) {
  if (!PortList) return {};
  const std::optional<ShownPort> port = PortShownAt(view, pointer);
  if (!port) {
    std::vector<std::string> lines = DescribeRecentDepartures(clock, usbRoots);
    for (std::string& line : ExplainPortlessUsbDevices(usbRoots)) lines.push_back(std::move(line));
    for (std::string& line : ExplainUnlistedPorts(roots)) lines.push_back(std::move(line));
    return lines;
  }

  const RowBand band = TargetBand(port->target, RowBands, HalfRowBands);
  const Bounds panel = view.PanelBounds();
  *area = Bounds{panel.left, band.top, panel.width, band.height};
  return DescribePort(port->name, roots);
}

}  // namespace plovik
