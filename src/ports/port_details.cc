#include "ports/port_details.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ports/device_places.h"
#include "ports/port_holders.h"
#include "ports/port_texts.h"
#include "ports/stable_paths.h"
#include "ports/sysfs_attributes.h"
#include "ports/usb_names.h"

namespace plovik {
namespace {

std::optional<std::string> Attribute(const std::optional<std::string>& dir, const char* name) {
  if (!dir) return std::nullopt;
  return ReadAttribute(*dir + "/" + name);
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

/// What the USB device says of itself, and what the hardware database adds where it says
/// nothing of use. The database is asked at most once, and only when it is needed.
class UsbNames {
 public:
  UsbNames(const DevicePlaces& places, HardwareNameLookup lookup)
      : product_(Attribute(places.usbDevice, "product")),
        manufacturer_(Attribute(places.usbDevice, "manufacturer")),
        vendorId_(UsbId(places.usbDevice, "idVendor")),
        productId_(UsbId(places.usbDevice, "idProduct")),
        lookup_(lookup) {}

  const std::optional<std::string>& Product() const { return product_; }
  const std::optional<std::string>& VendorId() const { return vendorId_; }
  const std::optional<std::string>& ProductId() const { return productId_; }

  /// The device's product string when it names the product, else the database's model.
  std::optional<std::string> ProductName() {
    if (!NeedsDatabase(product_)) return product_;
    if (const auto& model = Database().model) return *model + kFromHardwareDatabase;
    return std::nullopt;
  }

  /// The same for the manufacturer.
  std::optional<std::string> MakerName() {
    if (!NeedsDatabase(manufacturer_)) return manufacturer_;
    if (const auto& vendor = Database().vendor) return *vendor + kFromHardwareDatabase;
    return manufacturer_;
  }

 private:
  static bool NeedsDatabase(const std::optional<std::string>& text) {
    return !text || IsGenericUsbString(*text);
  }

  const HardwareNames& Database() {
    if (!names_) {
      names_ = vendorId_ && productId_
                   ? lookup_(static_cast<uint16_t>(std::stoul(*vendorId_, nullptr, 16)),
                             static_cast<uint16_t>(std::stoul(*productId_, nullptr, 16)))
                   : HardwareNames{};
    }
    return *names_;
  }

  std::optional<std::string> product_;
  std::optional<std::string> manufacturer_;
  std::optional<std::string> vendorId_;
  std::optional<std::string> productId_;
  HardwareNameLookup lookup_;
  std::optional<HardwareNames> names_;
};

std::optional<std::string> ProductLine(const DevicePlaces& places, UsbNames& usb) {
  const std::optional<std::string> interface = Attribute(places.interface, "interface");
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

std::string MakerLine(const DevicePlaces& places, UsbNames& usb) {
  std::string line;
  if (auto maker = usb.MakerName()) JoinInto(line, *maker);
  if (usb.VendorId() && usb.ProductId()) JoinInto(line, *usb.VendorId() + ":" + *usb.ProductId());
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

std::vector<std::string> DescribePort(const std::string& name, const PortRoots& roots,
                                      HardwareNameLookup lookup) {
  std::vector<std::string> lines;
  const DevicePlaces places = FindPlaces(name, roots);
  UsbNames usb(places, lookup);
  if (auto product = ProductLine(places, usb)) lines.push_back(std::move(*product));
  for (std::string line : {MakerLine(places, usb), DriverLine(name, places, roots)}) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::vector<std::string> paths = StablePaths(name, roots);
  for (std::string& line : DescribeHolders(name, paths, roots)) lines.push_back(std::move(line));

  const ByIdNames byId = ByIdNamesOf(places);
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
  return lines;
}

}  // namespace plovik
