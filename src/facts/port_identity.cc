/*
 * Builds a port's identity from stat() on its node under roots.dev and from FindPlaces; the USB
 * device facts are read only when both places were found.
 */
#include "facts/port_identity.h"

#include <sys/stat.h>

#include <utility>

#include "facts/device_places.h"

namespace plovik {

PortIdentity ReadPortIdentity(const std::string& name, const PortRoots& roots) {
  PortIdentity identity;
  identity.name = name;
  struct stat node = {};
  if (::stat((roots.dev + name).c_str(), &node) == 0) {
    identity.node = NodeIdentity{node.st_dev, node.st_ino, node.st_rdev, node.st_mode};
  }
  DevicePlaces places = FindPlaces(name, roots);
  // A failed stat() leaves node absent; a port off USB keeps only its name and node.
  if (!places.interface || !places.usbDevice) return identity;
  identity.usb = ReadUsbDevice(*places.usbDevice);
  identity.interface = std::move(places.interface);
  identity.usbDevice = std::move(places.usbDevice);
  return identity;
}

}  // namespace plovik
