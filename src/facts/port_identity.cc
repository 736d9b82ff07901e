#include "facts/port_identity.h"

#include <utility>

#include "facts/device_places.h"
#include "facts/sysfs_attributes.h"

namespace plovik {

PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots) {
  PortIdentity identity;
  identity.name = name;
  DevicePlaces places = FindPlaces(name, roots);
  if (!places.interface || !places.usbDevice) return identity;
  const std::string usbDevice = *places.usbDevice;
  identity.interface = std::move(places.interface);
  identity.usbDevice = std::move(places.usbDevice);
  identity.product = ReadAttribute(usbDevice + "/product");
  identity.vendorId = ReadUsbId(usbDevice + "/idVendor");
  identity.productId = ReadUsbId(usbDevice + "/idProduct");
  identity.devnum = ReadAttribute(usbDevice + "/devnum");
  return identity;
}

}  // namespace plovik
