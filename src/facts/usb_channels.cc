#include "facts/usb_channels.h"

#include <string_view>

#include "facts/sysfs_attributes.h"
#include "os/directory_walk.h"
#include "os/paths.h"

namespace plovik {

bool HasSeveralTtyInterfaces(const std::string& usbDevice) {
  // Interfaces are named after their device: "1-4:1.0" below "1-4".
  const std::string prefix = BaseName(usbDevice) + ":";
  int withTty = 0;
  WalkDirectory(usbDevice, [&](int, const dirent& entry) {
    const std::string child = entry.d_name;
    if (!child.starts_with(prefix)) return;
    bool tty = false;
    WalkDirectory(usbDevice + "/" + child, [&](int, const dirent& inner) {
      tty = tty || std::string_view(inner.d_name).starts_with("tty");
    });
    if (tty) ++withTty;
  });
  return withTty > 1;
}

std::optional<unsigned> PortNumberAmongSeveral(const std::string& device) {
  // A usb-serial port's device directory sits right below its interface, beside the
  // interface's other ports.
  int ports = 0;
  WalkDirectory(ParentPath(device), [&](int, const dirent& entry) {
    if (std::string_view(entry.d_name).starts_with("ttyUSB")) ++ports;
  });
  if (ports < 2) return std::nullopt;
  return ReadDecimalAttribute(device + "/port_number");
}

}  // namespace plovik
