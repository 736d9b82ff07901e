/*
 * Reads what identifies a serial port's USB device. ReadPortIdentity resolves the port's sysfs
 * device and decides from its bus whether the TTY belongs to a USB interface. It then reads the
 * product, IDs and devnum from the interface's parent. Ports that are not USB keep only their
 * name.
 */
#include "ports/port_identity.h"

#include <cstdio>

#include "ports/sysfs_attributes.h"

namespace plovik {

// Accepts hex digits of either case and pads them to four lower-case ones, so "4A" gives "004a";
// five or more characters, or any non-hex one, give nullopt.
std::optional<std::string> ReadUsbId(const std::string& path) {
  const std::optional<std::string> text = ReadAttribute(path);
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

PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots) {
  PortIdentity identity;
  identity.name = name;
  // A name holding '/' or a dot name could reach outside the class directory, so it is turned away
  // before any path is built.
  if (!IsBareName(name)) return identity;
  const std::optional<std::string> device = CanonicalPath(roots.ttyClass + name + "/device");
  if (!device) return identity;
  const std::optional<std::string> bus = LinkTargetName(*device + "/subsystem");
  if (bus == "usb-serial") {
    // A usb-serial port device sits below the interface its driver bound to.
    identity.interface = ParentPath(*device);
  } else if (bus == "usb" && ReadAttribute(*device + "/bInterfaceNumber")) {
    // cdc_acm and its kin hang the TTY straight off the interface.
    identity.interface = *device;
  } else {
    return identity;
  }
  const std::string usbDevice = ParentPath(*identity.interface);
  identity.usbDevice = usbDevice;
  identity.product = ReadAttribute(usbDevice + "/product");
  identity.vendorId = ReadUsbId(usbDevice + "/idVendor");
  identity.productId = ReadUsbId(usbDevice + "/idProduct");
  identity.devnum = ReadAttribute(usbDevice + "/devnum");
  return identity;
}

}  // namespace plovik
