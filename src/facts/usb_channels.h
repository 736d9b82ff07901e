#pragma once

#include <optional>
#include <string>

namespace plovik {

/// True when the USB device at `usbDevice` (its sysfs directory) has more than one interface
/// with a TTY below it ("1-4:1.0/ttyUSB0", or "1-4:1.0/tty/ttyACM0"): the channels of a
/// multi-port chip, which only the interface number tells apart. Reads sysfs now.
bool HasSeveralTtyInterfaces(const std::string& usbDevice);

/// The usb-serial "port_number" of the port whose device directory is `device`
/// (".../1-4:1.0/ttyUSB1") when its interface holds more than one such port, as one interface
/// of a multi-port adapter may; nullopt otherwise, or when it cannot be read. Reads sysfs now.
std::optional<unsigned> PortNumberAmongSeveral(const std::string& device);

}  // namespace plovik
