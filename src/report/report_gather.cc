/*
 * Builds the report that terminal and script output print, from the same scans and wording the
 * window uses. GatherReport takes the listed names from a scan that leaves the program's own port
 * list untouched. It then describes each listed port, the unlisted TTYs and the portless USB
 * devices, sharing one ProcessTable so every holder and command name comes from a single reading.
 * GatherPortReport resolves a name the user gives against listed and unlisted names together, and
 * builds only that port's entry. Listed and unlisted ports both pass a PortMatch from MatchOf to
 * the fix builders, so their fixes rest on the same facts.
 */
#include "report/report_gather.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "bus/modem_ports.h"
#include "facts/device_places.h"
#include "facts/fact_constants.h"
#include "facts/former_names.h"
#include "facts/ftdi_port.h"
#include "facts/port_holding.h"
#include "facts/portless_devices.h"
#include "facts/process_table.h"
#include "facts/stable_paths.h"
#include "facts/udev_database.h"
#include "facts/unlisted_ttys.h"
#include "facts/usb_channels.h"
#include "facts/usb_device.h"
#include "fixes/udev_rules.h"
#include "os/paths.h"
#include "ports/port_list.h"
#include "ports/port_scan.h"
#include "report/port_name.h"
#include "words/former_names.h"
#include "words/port_details.h"
#include "words/portless_usb.h"
#include "words/unlisted_ports.h"
#include "words/usb_device_names.h"

namespace plovik {
namespace {

/// A holder as the report names it: its command name read once, "" when unreadable.
PortHolder Reported(const PortHolding& holding, ProcessTable& processes) {
  // A process whose name cannot be read still appears, with an empty command, which the JSON
  // writer then leaves out.
  return PortHolder{holding.pid, processes.Name(holding.pid).value_or(""), holding.open,
                    holding.locked};
}

/// The ports the window would list, in its order, from the same scan, but without the
/// terminal probe. The program's own list, if any, is left as it was.
std::vector<std::string> ListedNames(const PortRoots& roots) {
  // The scan fills the module's list: a fresh one stands in for the program's own meanwhile.
  std::optional<PortNameList> other(std::in_place);
  // The program's list is parked in `other` and the fresh one installed. The second swap restores
  // it, so whatever the scan put in PortList is dropped with `other` when it leaves scope.
  PortList.swap(other);
  // kTypeOnly judges a UART by its type attribute, so no device node is opened by the scan.
  ScanPorts(roots, ListTtyClassEntries, TerminalProbe::kTypeOnly);
  std::vector<std::string> names = PortList->Names();
  PortList.swap(other);
  return names;
}

// Gathers into one PortMatch the facts the fix builders need. idPath is set only when the name has
// a TTY device number under `context.ports` and the udev database holds the property for it.
PortMatch MatchOf(const std::string& name, const DevicePlaces& places, const UsbDeviceFacts& device,
                  const std::optional<uint8_t>& interfaceNumber, const FactContext& context) {
  PortMatch match;
  match.name = name;
  match.device = places.device;
  match.usbDevice = places.usbDevice;
  match.vendorId = device.vendorId;
  match.productId = device.productId;
  match.serial = device.serial;
  match.product = device.product;
  if (auto number = TtyDeviceNumber(name, context.ports)) {
    match.idPath = UdevProperty(context.udevData, *number, kUdevIdPath);
  }
  match.interfaceNumber = interfaceNumber;
  // multiInterface needs a USB device, and is true only when that device has more than one TTY
  // interface.
  match.multiInterface = places.usbDevice && HasSeveralTtyInterfaces(*places.usbDevice);
  if (places.interface && places.device)
    match.interfacePort = PortNumberAmongSeveral(*places.device);
  return match;
}

// Sorts stable paths by prefix: roots.dev plus the by-id directory goes to byId, plus the by-path
// directory to byPath, and any other link to aliases. Each list keeps the order of `paths`.
void SortPaths(ListedPortReport& port, const std::vector<std::string>& paths,
               const PortRoots& roots) {
  for (const std::string& path : paths) {
    if (path.starts_with(roots.dev + kSerialById)) {
      port.byId.push_back(path);
    } else if (path.starts_with(roots.dev + kSerialByPath)) {
      port.byPath.push_back(path);
    } else {
      port.aliases.push_back(path);
    }
  }
}

// The former names are settled first and handed to DescribePort by pointer. The loop below then
// reports that same list, so the tooltip lines and formerNames describe the same departures.
ListedPortReport ListedPort(const std::string& name, const FactContext& context,
                            ProcessTable& processes) {
  const PortRoots& roots = context.ports;
  ListedPortReport port;
  port.name = name;
  port.node = roots.dev + name;
  // A report runs in a process of its own, which remembers no departures: it can only guess
  // from deleted nodes held now.
  std::vector<FormerName> former = RememberedFormerNames(name, context, processes);
  if (former.empty()) former = GuessFormerNames(name, context, processes);
  port.lines = DescribePort(name, context, processes, &former);
  // Both clocks are read once, so every former name's `until` is worked out against the same
  // moment.
  const int64_t now = context.clock();
  const std::time_t wallNow = std::time(nullptr);
  for (const FormerName& old : former) {
    FormerNameReport reported;
    reported.name = old.name;
    reported.until = LeftAtClockTime(old, now, wallNow);
    reported.guessed = old.guessed;
    for (const PortHolding& holding : old.holders) {
      reported.heldBy.push_back(Reported(holding, processes));
    }
    port.formerNames.push_back(std::move(reported));
  }
  const DevicePlaces places = FindPlaces(name, roots);
  const UsbDeviceFacts device =
      places.usbDevice ? ReadUsbDevice(*places.usbDevice) : UsbDeviceFacts{};
  const UsbInterfaceFacts interface =
      places.interface ? ReadUsbInterface(*places.interface) : UsbInterfaceFacts{};
  port.driver = places.driver;
  if (places.interface) port.usbInterface = BaseName(*places.interface);
  port.interfaceNumber = interface.number;
  port.vendorId = device.vendorId;
  port.productId = device.productId;
  port.product = device.product;
  port.manufacturer = device.manufacturer;
  port.serial = device.serial;
  UsbDeviceNames names(device, context.lookup);
  // The database names are reported only where the shown name is not the device's own string. For
  // example, with device.product absent and ProductName() coming from the lookup, databaseProduct
  // gets database.model.
  if (names.ProductName() != device.product || names.MakerName() != device.manufacturer) {
    // The lookup needs both ids; without them neither database field is set.
    if (device.vendorId && device.productId) {
      const HardwareNames database = context.lookup(*device.vendorId, *device.productId);
      if (names.ProductName() != device.product) port.databaseProduct = database.model;
      if (names.MakerName() != device.manufacturer) port.databaseVendor = database.vendor;
    }
  }
  const std::vector<std::string> paths = StablePaths(name, roots);
  SortPaths(port, paths, roots);
  const ByIdNames byId = ByIdNamesOf(places, device);
  // byIdShared also requires a USB device, so a port off USB never claims a shared by-id name.
  port.byIdShared = places.usbDevice && byId == ByIdNames::kSharedByModel;
  port.copies = PreferredPath(paths, name, byId, roots);
  for (const PortHolding& holding : FindHolders(name, paths, context, processes).holders) {
    port.holders.push_back(Reported(holding, processes));
  }
  port.latencyTimerMs = ReadFtdiPort(places).latencyTimerMs;
  // The same table as the tooltip line's, which leaves out a port its modem ignores.
  const std::optional<ModemPortUse> modem = ModemPorts().UseOf(name);
  port.modemManager = modem && modem->type != ModemPortType::kIgnored;
  PortMatch match = MatchOf(name, places, device, interface.number, context);
  // The match takes the latency and modem use already put in the report, so the fixes agree with
  // what the report shows.
  match.latencyTimerMs = port.latencyTimerMs;
  match.modemManagerUses = port.modemManager;
  port.fixes = FixesForListedPort(match);
  return port;
}

UnlistedPortReport UnlistedPort(const UnlistedTty& tty, UnlistedPortWords words,
                                const FactContext& context) {
  UnlistedPortReport port;
  port.name = tty.name;
  port.line = std::move(words.line);
  // A port without hardware leaves `why` at its default kNoHardware, with no owner, group, mode or
  // fixes.
  if (tty.why == Unlisted::kNoHardware) return port;
  port.why = UnlistedPortReport::Why::kNoPermission;
  port.owner = std::move(words.owner);
  port.group = std::move(words.group);
  // Keeps the permission bits and drops the file type. For example, a character device with
  // st_mode 020660 gives 0660.
  port.mode = tty.node.st_mode & 07777u;
  const DevicePlaces places = FindPlaces(tty.name, context.ports);
  const UsbDeviceFacts device =
      places.usbDevice ? ReadUsbDevice(*places.usbDevice) : UsbDeviceFacts{};
  const std::optional<uint8_t> number =
      places.interface ? ReadUsbInterface(*places.interface).number : std::nullopt;
  // AccessFix may return nothing, in which case the port carries no fix.
  if (auto fix = AccessFix(MatchOf(tty.name, places, device, number, context))) {
    port.fixes.push_back(std::move(*fix));
  }
  return port;
}

PortlessDeviceReport PortlessDevice(const PortlessUsbDevice& portless, HardwareNameLookup lookup) {
  PortlessDeviceReport device;
  device.line = PortlessUsbLine(portless, lookup);
  device.interfaces = portless.locations;
  device.vendorId = portless.device.vendorId;
  device.productId = portless.device.productId;
  device.product = portless.device.product;
  return device;
}

std::vector<UnlistedPortReport> UnlistedPorts(const std::vector<UnlistedTty>& ttys,
                                              const FactContext& context) {
  // WordUnlistedTtys words all the TTYs at once; the loop relies on it returning one entry per
  // TTY, in the same order.
  std::vector<UnlistedPortWords> words = WordUnlistedTtys(ttys);
  std::vector<UnlistedPortReport> ports;
  for (std::size_t i = 0; i < ttys.size(); ++i) {
    ports.push_back(UnlistedPort(ttys[i], std::move(words[i]), context));
  }
  return ports;
}

}  // namespace

Report GatherReport(const FactContext& context) {
  // One reading of the process table answers every question the report asks of it.
  ProcessTable processes(context.proc);
  Report report;
  for (const std::string& name : ListedNames(context.ports)) {
    report.listed.push_back(ListedPort(name, context, processes));
  }
  // Unlisted TTYs come from a search of their own, not from the listing scan above.
  report.unlisted = UnlistedPorts(FindUnlistedTtys(context.ports), context);
  for (const PortlessUsbDevice& portless : FindPortlessUsbDevices(context, processes)) {
    report.portless.push_back(PortlessDevice(portless, context.lookup));
  }
  return report;
}

std::optional<Report> GatherPortReport(const std::string& given, const FactContext& context) {
  const std::vector<std::string> listed = ListedNames(context.ports);
  std::vector<UnlistedTty> unlisted = FindUnlistedTtys(context.ports);
  // Unlisted names are added so that `given` can name a port the window would not list.
  std::vector<std::string> names = listed;
  for (const UnlistedTty& tty : unlisted) names.push_back(tty.name);
  const std::optional<std::string> name = ResolvePortName(given, names, context.ports);
  if (!name) return std::nullopt;
  Report report;
  // Only a listed port needs the process table, so it is read here and not on the unlisted path.
  if (std::find(listed.begin(), listed.end(), *name) != listed.end()) {
    ProcessTable processes(context.proc);
    report.listed.push_back(ListedPort(*name, context, processes));
    return report;
  }
  // Only the resolved TTY is kept, and then worded and reported.
  std::erase_if(unlisted, [&](const UnlistedTty& tty) { return tty.name != *name; });
  report.unlisted = UnlistedPorts(unlisted, context);
  return report;
}

}  // namespace plovik
