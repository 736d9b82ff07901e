#include "words/portless_usb.h"

#include <algorithm>
#include <map>
#include <optional>

#include "facts/departure_cause.h"
#include "facts/port_identity.h"
#include "facts/sysfs_attributes.h"
#include "ports/tty_class_entries.h"
#include "words/departure_texts.h"
#include "words/port_texts.h"
#include "words/usb_device_names.h"

namespace plovik {
namespace {

// Interface classes and subclasses, as sysfs prints them (two hex digits).
constexpr const char* kCdcControlClass = "02";
constexpr const char* kCdcAcmSubclass = "02";
constexpr const char* kCdcDataClass = "0a";
constexpr const char* kVendorClass = "ff";
constexpr const char* kCdcAcmDriver = "cdc_acm";
constexpr const char* kErasedId = "0000";

/// Makers of USB serial chips, and the driver that serves their chips.
struct SerialChipMaker {
  const char* vendorId;
  const char* driver;
};
constexpr SerialChipMaker kSerialChipMakers[] = {
    {"0403", "ftdi_sio"},   // FTDI
    {"10c4", "cp210x"},     // Silicon Labs
    {"1a86", "ch341"},      // QinHeng (WCH)
    {"4348", "ch341"},      // WCH's earlier id
    {"067b", "pl2303"},     // Prolific
    {"0557", "pl2303"},     // ATEN, on Prolific chips
    {"04e2", "xr_serial"},  // MaxLinear / Exar
    {"110a", "mxuport"},    // Moxa
};

const char* ChipDriver(const std::optional<std::string>& vendorId) {
  for (const SerialChipMaker& maker : kSerialChipMakers) {
    if (vendorId == maker.vendorId) return maker.driver;
  }
  return nullptr;
}

struct Interface {
  std::string location;  ///< "1-4:1.0"
  std::optional<std::string> klass;
  std::optional<std::string> subclass;
  std::optional<std::string> driver;
};

struct Device {
  std::optional<std::string> vendorId;
  std::optional<std::string> productId;
  std::optional<std::string> product;
  std::vector<Interface> interfaces;
};

bool IsAcmControl(const Interface& i) {
  return i.klass == kCdcControlClass && i.subclass == kCdcAcmSubclass;
}

/// True when `i`, an interface of `device`, is one a serial driver would serve.
bool IsSerialInterface(const Device& device, const Interface& i) {
  if (IsAcmControl(i)) return true;
  if (i.klass == kCdcDataClass) {
    return std::any_of(device.interfaces.begin(), device.interfaces.end(), IsAcmControl);
  }
  return i.klass == kVendorClass && ChipDriver(device.vendorId) != nullptr;
}

bool IsUnserved(const Interface& i) { return !i.driver || *i.driver == kUsbfsDriver; }

/// "1a86:7523, USB Serial": the ids and the product's name as the row tooltip gives it, each
/// when known.
std::string DeviceText(const Device& device, HardwareNameLookup lookup) {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (!text.empty()) text += kFieldJoin;
    text += part;
  };
  if (device.vendorId && device.productId) add(*device.vendorId + ":" + *device.productId);
  UsbDeviceNames names(device.product, std::nullopt, device.vendorId, device.productId, lookup);
  if (auto product = names.ProductNameOrString()) add(*product);
  return text;
}

std::string StateText(const std::string& devicePath, const Device& device,
                      const std::vector<const Interface*>& unserved, const UsbRoots& roots) {
  const bool claimed = std::any_of(unserved.begin(), unserved.end(),
                                   [](const Interface* i) { return i->driver.has_value(); });
  if (claimed) return UsbfsHolder(kClaimedByBrltty, kClaimedByProgram, devicePath, roots);
  const char* chipDriver = ChipDriver(device.vendorId);
  if (chipDriver != nullptr && device.productId == kErasedId) {
    return FillText(kErasedProductId, {{"{driver}", chipDriver}, {"{vendor}", *device.vendorId}});
  }
  const bool acm = std::any_of(unserved.begin(), unserved.end(), [](const Interface* i) {
    return IsAcmControl(*i) || i->klass == kCdcDataClass;
  });
  const char* expected = acm ? kCdcAcmDriver : chipDriver;
  if (expected == nullptr) return kNoDriver;
  return FillText(kNoDriverExpected, {{"{driver}", expected}});
}

}  // namespace

std::vector<std::string> ExplainPortlessUsbDevices(const UsbRoots& roots,
                                                   HardwareNameLookup lookup) {
  // Interfaces are the entries with a ':' ("1-4:1.0"); devices and root hubs have none.
  std::vector<std::string> names;
  for (std::string& name : ListTtyClassEntries(roots.usbDevices).names) {
    if (IsBareName(name) && name.find(':') != std::string::npos) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());

  // Keyed by the device's canonical path, in the order the first interface was met.
  std::vector<std::string> order;
  std::map<std::string, Device> devices;
  for (const std::string& name : names) {
    const std::optional<std::string> path = CanonicalPath(roots.usbDevices + name);
    // Gone since the listing.
    if (!path) continue;
    const std::string devicePath = ParentPath(*path);
    auto [at, added] = devices.try_emplace(devicePath);
    Device& device = at->second;
    if (added) {
      order.push_back(devicePath);
      device.vendorId = ReadUsbId(devicePath + "/idVendor");
      device.productId = ReadUsbId(devicePath + "/idProduct");
      device.product = ReadAttribute(devicePath + "/product");
    }
    device.interfaces.push_back(Interface{name, ReadAttribute(*path + "/bInterfaceClass"),
                                          ReadAttribute(*path + "/bInterfaceSubClass"),
                                          LinkTargetName(*path + "/driver")});
  }

  std::vector<std::string> lines;
  for (const std::string& devicePath : order) {
    const Device& device = devices[devicePath];
    std::vector<const Interface*> unserved;
    std::string locations;
    for (const Interface& i : device.interfaces) {
      if (!IsSerialInterface(device, i) || !IsUnserved(i)) continue;
      unserved.push_back(&i);
      if (!locations.empty()) locations += kFieldJoin;
      locations += i.location;
    }
    if (unserved.empty()) continue;
    lines.push_back(
        FillText(kPortlessDevice, {{"{location}", locations},
                                   {"{device}", DeviceText(device, lookup)},
                                   {"{state}", StateText(devicePath, device, unserved, roots)}}));
  }
  return lines;
}

}  // namespace plovik
