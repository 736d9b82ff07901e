#pragma once

// A fake sysfs laid out as the kernel lays out serial devices, over a FakeTtyTree: USB adapters
// (usb-serial and cdc_acm) with their interface and device attributes, fixed UARTs (with and
// without the serial-base layers of recent kernels), udev's persistent links and aliases.

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "facts/fact_context.h"
#include "support/fake_tty_tree.h"

namespace plovik::testing {

/// The attribute files of a USB adapter; a member left empty has no file.
struct UsbStrings {
  std::optional<std::string> product;       ///< on the USB device
  std::optional<std::string> manufacturer;  ///< on the USB device
  std::optional<std::string> serial;        ///< on the USB device
  std::optional<std::string> idVendor;      ///< on the USB device
  std::optional<std::string> idProduct;     ///< on the USB device
  std::optional<std::string> interface;     ///< on the USB interface
};

/// Where a UART sits.
enum class UartShape {
  kPnp,         ///< devices/pnp0/00:01 (driver "serial"), TTY directly below it
  kSerialBase,  ///< devices/platform/serial8250/serial8250:0/serial8250:0.N (ctrl, port)
  kMmio,        ///< devices/platform/fe201000.serial (driver uart-pl011), memory mapped
};

class FakeDeviceTree {
 public:
  FakeDeviceTree() { FakeTtyTree::MakeDir(tty_.Base() + "devices/pci0000:00"); }

  FakeTtyTree& Tty() { return tty_; }
  std::string Base() const { return tty_.Base(); }
  std::string DevDir() const { return tty_.DevDir(); }
  PortRoots Roots() const { return tty_.Roots(); }
  /// The context of the device facts in this tree: its roots, lock files in its "lock/"
  /// folder, the USB bus of a FakeUsbBus on it, and processes in the real /proc.
  FactContext Facts() const {
    FactContext context;
    context.ports = Roots();
    context.lockDirs = {tty_.LockDir()};
    context.usbDevices = Base() + "bus/usb/devices/";
    context.usbNodes = Base() + "usbnodes/";
    return context;
  }

  /// A usb-serial port (ftdi_sio, cp210x, ch341, ...): the TTY's device is the port device
  /// below interface `usbDevice`:1.0, whose parent is the USB device `usbDevice` ("1-4").
  void AddUsbSerial(const std::string& name, const std::string& usbDevice,
                    const std::string& driver, const UsbStrings& strings) {
    AddUsbSerialChannel(name, usbDevice, driver, strings, 0, std::nullopt);
  }

  /// A usb-serial port on interface `number` of a chip with several (FT2232H, FT4232H,
  /// CP2105): the port device below interface `usbDevice`:1.`number`, whose bInterfaceNumber
  /// is `number`; the USB device's bNumInterfaces is `interfaces`, padded as sysfs pads it
  /// (no file when absent). The device's attributes come from the first call for it.
  void AddUsbSerialChannel(const std::string& name, const std::string& usbDevice,
                           const std::string& driver, const UsbStrings& strings, int number,
                           std::optional<int> interfaces) {
    const std::string device = UsbDeviceDir(usbDevice, strings);
    if (interfaces) {
      char count[8];
      std::snprintf(count, sizeof count, "%2d", *interfaces);
      Attribute(device + "/bNumInterfaces", std::string(count));
    }
    const std::string interface = device + "/" + usbDevice + ":1." + std::to_string(number);
    UsbInterface(interface, driver, strings, number);
    const std::string port = interface + "/" + name;
    MakeDirs(port);
    Bind(port, "usb-serial", driver);
    TtyBelow(port, name);
  }

  /// An attribute file of the device of TTY `name` (a usb-serial port's `latency_timer`),
  /// holding `value` and a line feed.
  void AddPortAttribute(const std::string& name, const std::string& attribute,
                        const std::string& value) {
    char device[PATH_MAX];
    Check(::realpath((tty_.ClassDir() + name + "/device").c_str(), device) != nullptr,
          "realpath of " + name + "'s device");
    Attribute(std::string(device) + "/" + attribute, value);
  }

  /// A cdc_acm port: the TTY's device is the USB interface `usbDevice`:1.0 itself.
  void AddCdcAcm(const std::string& name, const std::string& usbDevice, const UsbStrings& strings) {
    const std::string interface = UsbDeviceDir(usbDevice, strings) + "/" + usbDevice + ":1.0";
    UsbInterface(interface, "cdc_acm", strings);
    TtyBelow(interface, name);
  }

  /// A fixed UART with its `type`, `port`, `irq` (and for memory-mapped ones `iomem_base`)
  /// attributes in its class entry, as serial_core shows them.
  void AddUart(const std::string& name, UartShape shape, const std::string& type,
               const std::string& port, const std::string& irq) {
    std::string device;
    switch (shape) {
      case UartShape::kPnp:
        device = Base() + "devices/pnp0/00:0" + std::to_string(uarts_);
        MakeDirs(device);
        Bind(device, "pnp", "serial");
        break;
      case UartShape::kSerialBase: {
        const std::string hardware = Base() + "devices/platform/serial8250";
        MakeDirs(hardware);
        Bind(hardware, "platform", "serial8250");
        const std::string ctrl = hardware + "/serial8250:0";
        MakeDirs(ctrl);
        Bind(ctrl, "serial-base", "ctrl");
        device = ctrl + "/serial8250:0." + std::to_string(uarts_);
        MakeDirs(device);
        Bind(device, "serial-base", "port");
        break;
      }
      case UartShape::kMmio:
        device = Base() + "devices/platform/fe201000.serial";
        MakeDirs(device);
        Bind(device, "amba", "uart-pl011");
        break;
    }
    ++uarts_;
    const std::string tty = TtyBelow(device, name);
    Attribute(tty + "/type", type);
    Attribute(tty + "/port", port);
    Attribute(tty + "/irq", irq);
    Attribute(tty + "/iomem_base", shape == UartShape::kMmio ? "0xFE201000" : "0x0");
  }

  /// dev/NAME as a regular file with `mode` (a node every test user may or may not open).
  void AddNode(const std::string& name, mode_t mode) { tty_.AddNodeFile(name, mode); }

  /// dev/serial/by-id/LINK (or by-path) pointing at `target` as udev writes it ("../../ttyUSB0").
  void AddById(const std::string& link, const std::string& target) {
    AddLink("serial/by-id/", link, target);
  }
  void AddByPath(const std::string& link, const std::string& target) {
    AddLink("serial/by-path/", link, target);
  }
  /// dev/LINK pointing at `target`.
  void AddAlias(const std::string& link, const std::string& target) { AddLink("", link, target); }

 private:
  std::string UsbDeviceDir(const std::string& usbDevice, const UsbStrings& strings) {
    const std::string dir = Base() + "devices/pci0000:00/0000:00:14.0/usb1/" + usbDevice;
    MakeDirs(dir);
    Bind(dir, "usb", "usb");
    Attribute(dir + "/product", strings.product);
    Attribute(dir + "/manufacturer", strings.manufacturer);
    Attribute(dir + "/serial", strings.serial);
    Attribute(dir + "/idVendor", strings.idVendor);
    Attribute(dir + "/idProduct", strings.idProduct);
    return dir;
  }

  void UsbInterface(const std::string& dir, const std::string& driver, const UsbStrings& strings,
                    int number = 0) {
    MakeDirs(dir);
    Bind(dir, "usb", driver);
    char numberText[8];
    std::snprintf(numberText, sizeof numberText, "%02x", number);
    Attribute(dir + "/bInterfaceNumber", std::string(numberText));
    Attribute(dir + "/interface", strings.interface);
  }

  /// DEVICE/tty/NAME with its `device` link back up, and class/NAME linking to it, both
  /// relative the way sysfs writes them. Returns the TTY directory.
  std::string TtyBelow(const std::string& device, const std::string& name) {
    const std::string tty = device + "/tty/" + name;
    MakeDirs(tty);
    FakeTtyTree::Symlink("../../../" + BaseName(device), tty + "/device");
    FakeTtyTree::Symlink("../" + tty.substr(Base().size()), tty_.ClassDir() + name);
    return tty;
  }

  /// The `subsystem` and `driver` links of a device directory.
  /// Binding a device twice keeps the first links.
  void Bind(const std::string& device, const std::string& bus, const std::string& driver) {
    struct stat st = {};
    if (::lstat((device + "/driver").c_str(), &st) == 0) return;
    const std::string busDir = Base() + "bus/" + bus;
    MakeDirs(busDir + "/drivers/" + driver);
    FakeTtyTree::Symlink(busDir, device + "/subsystem");
    FakeTtyTree::Symlink(busDir + "/drivers/" + driver, device + "/driver");
  }

  void AddLink(const std::string& folder, const std::string& link,
               const std::string& target) const {
    MakeDirs(DevDir() + folder);
    FakeTtyTree::Symlink(target, DevDir() + folder + link);
  }

  /// An attribute file as sysfs shows it: the value and a line feed.
  static void Attribute(const std::string& path, const std::optional<std::string>& value) {
    if (value) FakeTtyTree::WriteFile(path, 0444, *value + "\n");
  }

  static std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  }

  /// mkdir -p below the tree's base, each directory 0755.
  void MakeDirs(const std::string& path) const {
    for (std::size_t slash = path.find('/', Base().size()); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      FakeTtyTree::MakeDir(path.substr(0, slash));
    }
    FakeTtyTree::MakeDir(path);
  }

  FakeTtyTree tty_;
  int uarts_ = 0;
};

}  // namespace plovik::testing
