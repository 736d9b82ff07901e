#include "facts/device_places.h"

#include "facts/sysfs_attributes.h"

namespace plovik {
namespace {

// Kernels since 6.5 put serial-base "port" and "ctrl" devices between a UART's TTY and the
// hardware, each bound to the generic "port" or "ctrl" driver; the name worth showing is the
// driver of the hardware above them (serial8250, serial, uart-pl011, ...).
constexpr const char* kSerialBaseBus = "serial-base";
constexpr int kSerialBaseLayers = 3;

}  // namespace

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

}  // namespace plovik
