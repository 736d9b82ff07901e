#include "facts/port_identity.h"

#include <utility>

#include "facts/device_places.h"

namespace plovik {

PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots) {
  PortIdentity identity;
  identity.name = name;
  DevicePlaces places = FindPlaces(name, roots);
  if (!places.interface || !places.usbDevice) return identity;
  identity.usb = ReadUsbDevice(*places.usbDevice);
  identity.interface = std::move(places.interface);
  identity.usbDevice = std::move(places.usbDevice);
  return identity;
}

}  // namespace plovik
