#include "facts/usb_channels.h"

#include <string_view>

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

}  // namespace plovik
