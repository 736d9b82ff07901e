#include "words/port_details.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "facts/device_places.h"
#include "facts/ftdi_port.h"
#include "facts/stable_paths.h"
#include "facts/sysfs_attributes.h"
#include "facts/usb_names.h"
#include "words/former_names.h"
#include "words/modem_use.h"
#include "words/port_holders.h"
#include "words/port_texts.h"
#include "words/usb_device_names.h"

namespace plovik {
namespace {

// Channels are lettered from A; a chip of more channels than letters has none.
constexpr unsigned kChannelLetters = 26;

/// A UART's I/O port or memory address, as sysfs prints it ("0x3F8"); nullopt for zero.
std::optional<std::string> NonZeroAddress(const std::string& entry, const char* name) {
  std::optional<std::string> text = ReadAttribute(entry + "/" + name);
  if (!text || text->find_first_not_of("0x") == std::string::npos) return std::nullopt;
  return text;
}

void JoinInto(std::string& line, const std::string& part) {
  if (!line.empty()) line += kFieldJoin;
  line += part;
}

std::optional<std::string> ProductLine(const DevicePlaces& places,
                                       const std::optional<std::string>& interface,
                                       UsbDeviceNames& usb) {
  std::optional<std::string> product = usb.ProductName();
  // Beside a name from the database, a generic interface string only repeats the generic
  // product string it stands in for.
  const bool fromDatabase = product && product != usb.Product();
  const bool sayInterface = interface && *interface != usb.Product().value_or(std::string()) &&
                            !(fromDatabase && IsGenericUsbString(*interface));
  // A generic product string the database could not better still says more than nothing.
  if (!product) product = usb.Product();
  if (product && sayInterface) {
    return *product + kProductInterfaceJoin + *interface;
  }
  if (product) return product;
  if (interface) return interface;
  return places.driver;
}

std::string MakerLine(const UsbDeviceFacts& device, UsbDeviceNames& usb) {
  std::string line;
  if (auto maker = usb.MakerName()) JoinInto(line, *maker);
  if (auto ids = usb.IdsText()) JoinInto(line, *ids);
  if (device.serial) JoinInto(line, kSerialNumberLabel + *device.serial);
  return line;
}

/// What an FTDI port adds to its driver line: its channel letter and its latency timer.
void FtdiFields(std::string& line, const FtdiPortFacts& ftdi) {
  if (ftdi.channel && *ftdi.channel < kChannelLetters) {
    JoinInto(line, kFtdiChannelLabel + std::string(1, static_cast<char>('A' + *ftdi.channel)));
  }
  if (ftdi.latencyTimerMs) {
    JoinInto(line, FillText(kLatencyTimer, {{"{ms}", std::to_string(*ftdi.latencyTimerMs)}}));
  }
}

std::string DriverLine(const std::string& name, const DevicePlaces& places,
                       const PortRoots& roots) {
  std::string line;
  if (places.driver) JoinInto(line, kDriverLabel + *places.driver);
  if (places.interface) {
    JoinInto(line, kUsbLocationLabel + BaseName(*places.interface));
    FtdiFields(line, ReadFtdiPort(places));
    return line;
  }
  // UARTs show where they sit in the class entry itself.
  const std::string entry = roots.ttyClass + name;
  if (auto port = NonZeroAddress(entry, "port")) {
    JoinInto(line, kUartPortLabel + *port);
  } else if (auto memory = NonZeroAddress(entry, "iomem_base")) {
    JoinInto(line, kUartMemoryLabel + *memory);
  }
  if (auto irq = ReadAttribute(entry + "/irq")) JoinInto(line, kUartIrqLabel + *irq);
  return line;
}

/// How the middle-click line names the path it copies: a persistent link by its kind, since
/// the link itself stands in full among the lines above; the node by its path.
std::string CopiedPathName(const std::string& copied, const PortRoots& roots) {
  if (copied.starts_with(roots.dev + kSerialById)) return kCopiedByIdLink;
  if (copied.starts_with(roots.dev + kSerialByPath)) return kCopiedByPathLink;
  return copied;
}

}  // namespace

std::vector<std::string> DescribePort(const std::string& name, const FactContext& context,
                                      ProcessTable& processes,
                                      const std::vector<FormerName>* formerNames) {
  const PortRoots& roots = context.ports;
  std::vector<std::string> lines;
  const DevicePlaces places = FindPlaces(name, roots);
  const UsbDeviceFacts device =
      places.usbDevice ? ReadUsbDevice(*places.usbDevice) : UsbDeviceFacts{};
  const std::optional<std::string> interface =
      places.interface ? ReadUsbInterface(*places.interface).description : std::nullopt;
  UsbDeviceNames usb(device, context.lookup);
  if (auto product = ProductLine(places, interface, usb)) lines.push_back(std::move(*product));
  for (std::string line : {MakerLine(device, usb), DriverLine(name, places, roots)}) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::vector<std::string> paths = StablePaths(name, roots);
  for (std::string& line : DescribeHolders(name, paths, context, processes)) {
    lines.push_back(std::move(line));
  }
  const std::vector<FormerName> remembered =
      formerNames ? std::vector<FormerName>() : RememberedFormerNames(name, context, processes);
  for (std::string& line : DescribeFormerNames(formerNames ? *formerNames : remembered,
                                               context.clock(), std::time(nullptr), processes)) {
    lines.push_back(std::move(line));
  }
  if (auto modem = DescribeModemUse(name)) lines.push_back(std::move(*modem));

  const ByIdNames byId = ByIdNamesOf(places, device);
  const std::string copied = PreferredPath(paths, name, byId, roots);
  // By-id links come first; the word about their name goes right below them.
  const std::string byIdFolder = roots.dev + kSerialById;
  const auto pastById = std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
    return !path.starts_with(byIdFolder);
  });
  const bool sayShared = byId == ByIdNames::kSharedByModel && pastById != paths.begin();
  lines.insert(lines.end(), paths.begin(), pastById);
  if (sayShared) lines.emplace_back(kSharedByIdName);
  lines.insert(lines.end(), pastById, paths.end());
  lines.push_back(kMiddleClickCopies + CopiedPathName(copied, roots));
  // A USB adapter's node name depends on the order of plugging; a rule can fix it.
  if (places.usbDevice) lines.push_back(FillText(kNameFixPointer, {{"{name}", name}}));
  return lines;
}

}  // namespace plovik
