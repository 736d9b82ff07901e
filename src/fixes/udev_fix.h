#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plovik {

/// What a udev rule can match a port by, read from sysfs and udev's database now.
struct PortMatch {
  std::string name;                        ///< bare TTY name, "ttyUSB0"
  std::optional<std::string> device;       ///< the TTY's sysfs device directory, canonical
  std::optional<std::string> usbDevice;    ///< the USB device's sysfs directory, canonical
  std::optional<uint16_t> vendorId;        ///< ATTRS{idVendor} of the USB device
  std::optional<uint16_t> productId;       ///< ATTRS{idProduct}
  std::optional<std::string> serial;       ///< ATTRS{serial}, raw as the device gives it
  std::optional<std::string> product;      ///< ATTRS{product}, raw: the fixed name's default
  std::optional<std::string> idPath;       ///< ENV{ID_PATH}: the socket the device is plugged in
  std::optional<uint8_t> interfaceNumber;  ///< bInterfaceNumber of the port's interface
  bool multiInterface = false;  ///< the device has more than one serial interface (channels)
  /// The usb-serial "port_number" of a port whose interface has more than one port (a
  /// multi-port adapter on one interface); absent otherwise.
  std::optional<unsigned> interfacePort;
  /// The latency timer of a port of the ftdi_sio driver, in milliseconds; absent for a port
  /// of another driver or where it cannot be read.
  std::optional<unsigned> latencyTimerMs;
  bool modemManagerUses = false;  ///< ModemManager uses the port as a modem port
};

/// A rule file ready to install, the commands that install it and make it take effect
/// without a reboot, and those that take it away again.
struct UdevFix {
  enum class Kind { kFixedName, kAccess, kLatency, kModemManagerIgnore };
  Kind kind = Kind::kFixedName;
  std::string link;                  ///< kFixedName: the name the rule gives, "/dev/NAME"
  std::string file;                  ///< where the rule goes, "/etc/udev/rules.d/..."
  std::string rule;                  ///< the whole file, ending in a line feed
  std::vector<std::string> install;  ///< shell commands, in order
  std::vector<std::string> undo;     ///< shell commands, in order
};

}  // namespace plovik
