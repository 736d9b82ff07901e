#include "ports/port_details.h"

#include <cstdio>
#include <optional>

#include "ports/port_texts.h"
#include "ports/stable_paths.h"
#include "ports/sysfs_attributes.h"

namespace plovik {
namespace {

/// Where the facts about a TTY live in sysfs.
struct DevicePlaces {
  std::optional<std::string> device;     ///< the TTY's device directory
  std::optional<std::string> interface;  ///< the USB interface, for USB ports
  std::optional<std::string> usbDevice;  ///< the USB device above the interface
  std::optional<std::string> driver;     ///< the driver's name
};

std::optional<std::string> Attribute(const std::optional<std::string>& dir, const char* name) {
  if (!dir) return std::nullopt;
  return ReadAttribute(*dir + "/" + name);
}

// Kernels since 6.5 put serial-base "port" and "ctrl" devices between a UART's TTY and the
// hardware, each bound to the generic "port" or "ctrl" driver; the name worth showing is the
// driver of the hardware above them (serial8250, serial, uart-pl011, ...).
constexpr const char* kSerialBaseBus = "serial-base";
constexpr int kSerialBaseLayers = 3;

DevicePlaces FindPlaces(const std::string& name, const PortRoots& roots) {
  DevicePlaces places;
  if (!IsBareName(name)) return places;
  places.device = CanonicalPath(roots.ttyClass + name + "/device");
  if (!places.device) return places;
  const std::string& device = *places.device;
  places.driver = LinkTargetName(device + "/driver");
  const std::optional<std::string> bus = LinkTargetName(device + "/subsystem");
  if (bus == "usb-serial") {
    // A usb-serial port device sits below the interface its driver bound to.
    places.interface = ParentPath(device);
  } else if (bus == "usb" && ReadAttribute(device + "/bInterfaceNumber")) {
    // cdc_acm and its kin hang the TTY straight off the interface.
    places.interface = device;
  } else if (bus == kSerialBaseBus) {
    std::string hardware = device;
    for (int layer = 0;
         layer < kSerialBaseLayers && LinkTargetName(hardware + "/subsystem") == kSerialBaseBus;
         ++layer) {
      hardware = ParentPath(hardware);
    }
    if (std::optional<std::string> driver = LinkTargetName(hardware + "/driver")) {
      places.driver = std::move(driver);
    }
  }
  if (places.interface) places.usbDevice = ParentPath(*places.interface);
  return places;
}

/// A USB ID attribute as four lower-case hex digits; nullopt unless it is 1 to 4 hex digits.
std::optional<std::string> UsbId(const std::optional<std::string>& dir, const char* name) {
  const std::optional<std::string> text = Attribute(dir, name);
  if (!text || text->size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : *text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "%04x", value);
  return std::string(hex);
}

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

std::optional<std::string> ProductLine(const DevicePlaces& places) {
  const std::optional<std::string> product = Attribute(places.usbDevice, "product");
  const std::optional<std::string> interface = Attribute(places.interface, "interface");
  if (product && interface && *interface != *product) {
    return *product + kProductInterfaceJoin + *interface;
  }
  if (product) return product;
  if (interface) return interface;
  return places.driver;
}

std::string MakerLine(const DevicePlaces& places) {
  std::string line;
  if (auto maker = Attribute(places.usbDevice, "manufacturer")) JoinInto(line, *maker);
  const auto vendor = UsbId(places.usbDevice, "idVendor");
  const auto product = UsbId(places.usbDevice, "idProduct");
  if (vendor && product) JoinInto(line, *vendor + ":" + *product);
  if (auto serial = Attribute(places.usbDevice, "serial"))
    JoinInto(line, kSerialNumberLabel + *serial);
  return line;
}

std::string DriverLine(const std::string& name, const DevicePlaces& places,
                       const PortRoots& roots) {
  std::string line;
  if (places.driver) JoinInto(line, kDriverLabel + *places.driver);
  if (places.interface) {
    JoinInto(line, kUsbLocationLabel + BaseName(*places.interface));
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

std::vector<std::string> DescribePort(const std::string& name, const PortRoots& roots) {
  std::vector<std::string> lines;
  const DevicePlaces places = FindPlaces(name, roots);
  if (auto product = ProductLine(places)) lines.push_back(std::move(*product));
  for (std::string line : {MakerLine(places), DriverLine(name, places, roots)}) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::vector<std::string> paths = StablePaths(name, roots);
  const std::string copied = PreferredPath(paths, name, roots);
  for (std::string& path : paths) lines.push_back(std::move(path));
  lines.push_back(kMiddleClickCopies + CopiedPathName(copied, roots));
  return lines;
}

}  // namespace plovik
