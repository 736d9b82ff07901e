#include "facts/portless_devices.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "facts/departure_cause.h"
#include "facts/fact_constants.h"
#include "os/directory_walk.h"
#include "os/paths.h"

namespace plovik {
namespace {

// Interface classes and subclasses.
constexpr uint8_t kCdcControlClass = 0x02;
constexpr uint8_t kCdcAcmSubclass = 0x02;
constexpr uint8_t kCdcDataClass = 0x0a;
constexpr uint8_t kVendorClass = 0xff;
constexpr const char* kCdcAcmDriver = "cdc_acm";
constexpr uint16_t kErasedId = 0x0000;

/// Makers of USB serial chips, and the driver that serves their chips.
struct SerialChipMaker {
  uint16_t vendorId;
  const char* driver;
};
constexpr SerialChipMaker kSerialChipMakers[] = {
    {0x0403, "ftdi_sio"},   // FTDI
    {0x10c4, "cp210x"},     // Silicon Labs
    {0x1a86, "ch341"},      // QinHeng (WCH)
    {0x4348, "ch341"},      // WCH's earlier id
    {0x067b, "pl2303"},     // Prolific
    {0x0557, "pl2303"},     // ATEN, on Prolific chips
    {0x04e2, "xr_serial"},  // MaxLinear / Exar
    {0x110a, "mxuport"},    // Moxa
};

const char* ChipDriver(std::optional<uint16_t> vendorId) {
  for (const SerialChipMaker& maker : kSerialChipMakers) {
    if (vendorId == maker.vendorId) return maker.driver;
  }
  return nullptr;
}

struct Device {
  UsbDeviceFacts facts;
  std::vector<UsbInterfaceFacts> interfaces;
};

bool IsAcmControl(const UsbInterfaceFacts& i) {
  return i.klass == kCdcControlClass && i.subclass == kCdcAcmSubclass;
}

/// True when `i`, an interface of `device`, is one a serial driver would serve.
bool IsSerialInterface(const Device& device, const UsbInterfaceFacts& i) {
  if (IsAcmControl(i)) return true;
  if (i.klass == kCdcDataClass) {
    return std::any_of(device.interfaces.begin(), device.interfaces.end(), IsAcmControl);
  }
  return i.klass == kVendorClass && ChipDriver(device.facts.vendorId) != nullptr;
}

bool IsUnserved(const UsbInterfaceFacts& i) { return !i.driver || *i.driver == kUsbfsDriver; }

/// Why `device`, whose serial interfaces `unserved` no driver serves, has no port.
void JudgeState(PortlessUsbDevice& portless, const std::vector<const UsbInterfaceFacts*>& unserved,
                const std::string& usbNodes, ProcessTable& processes) {
  const bool claimed =
      std::any_of(unserved.begin(), unserved.end(),
                  [](const UsbInterfaceFacts* i) { return i->driver.has_value(); });
  if (claimed) {
    portless.brltty = BrlttyHolding(portless.device, usbNodes, processes);
    portless.state =
        portless.brltty ? PortlessState::kClaimedByBrltty : PortlessState::kClaimedByProgram;
    return;
  }
  const char* chipDriver = ChipDriver(portless.device.vendorId);
  if (chipDriver != nullptr && portless.device.productId == kErasedId) {
    portless.state = PortlessState::kErasedProductId;
    portless.driver = chipDriver;
    return;
  }
  const bool acm = std::any_of(unserved.begin(), unserved.end(), [](const UsbInterfaceFacts* i) {
    return IsAcmControl(*i) || i->klass == kCdcDataClass;
  });
  const char* expected = acm ? kCdcAcmDriver : chipDriver;
  portless.state = expected ? PortlessState::kNoDriverExpected : PortlessState::kNoDriver;
  if (expected) portless.driver = expected;
}

/// The interfaces listed on the bus (the entries with a ':', "1-4:1.0"; devices and root hubs
/// have none), in byte order.
std::vector<std::string> InterfaceNames(const std::string& usbDevices) {
  std::vector<std::string> names;
  // A listing that fails part way still names real interfaces; the tooltip shows what it saw.
  WalkDirectory(usbDevices, [&names](int, const dirent& entry) {
    std::string name = entry.d_name;
    if (IsBareName(name) && name.find(':') != std::string::npos) names.push_back(std::move(name));
  });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<PortlessUsbDevice> FindPortlessUsbDevices(const FactContext& context,
                                                      ProcessTable& processes) {
  // Keyed by the device's canonical path, in the order the first interface was met.
  std::vector<std::string> order;
  std::map<std::string, Device> devices;
  for (const std::string& name : InterfaceNames(context.usbDevices)) {
    const std::optional<std::string> path = CanonicalPath(context.usbDevices + name);
    // Gone since the listing.
    if (!path) continue;
    const std::string devicePath = ParentPath(*path);
    auto [at, added] = devices.try_emplace(devicePath);
    if (added) {
      order.push_back(devicePath);
      at->second.facts = ReadUsbDevice(devicePath, UsbRead::kKind);
    }
    UsbInterfaceFacts interface = ReadUsbInterface(*path, UsbRead::kKind);
    interface.location = name;
    at->second.interfaces.push_back(std::move(interface));
  }

  std::vector<PortlessUsbDevice> portless;
  for (const std::string& devicePath : order) {
    const Device& device = devices[devicePath];
    std::vector<const UsbInterfaceFacts*> unserved;
    PortlessUsbDevice found;
    for (const UsbInterfaceFacts& i : device.interfaces) {
      if (!IsSerialInterface(device, i) || !IsUnserved(i)) continue;
      unserved.push_back(&i);
      found.locations.push_back(i.location);
    }
    if (unserved.empty()) continue;
    // The line names the device: only now is the rest of it worth reading.
    found.device = ReadUsbDevice(devicePath);
    JudgeState(found, unserved, context.usbNodes, processes);
    portless.push_back(std::move(found));
  }
  return portless;
}

}  // namespace plovik
