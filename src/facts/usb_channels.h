#pragma once

#include <string>

namespace plovik {

/// True when the USB device at `usbDevice` (its sysfs directory) has more than one interface
/// with a TTY below it ("1-4:1.0/ttyUSB0", or "1-4:1.0/tty/ttyACM0"): the channels of a
/// multi-port chip, which only the interface number tells apart. Reads sysfs now.
bool HasSeveralTtyInterfaces(const std::string& usbDevice);

}  // namespace plovik
