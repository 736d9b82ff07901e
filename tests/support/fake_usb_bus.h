#pragma once

// The USB side of a FakeDeviceTree: the bus's device list (bus/usb/devices), what a program
// or the kernel does to a device and its interface (unplug, a claim through usbfs, an unbind),
// USB devices with no port at all, and a process table of names.

#include <stdio.h>

#include <filesystem>
#include <optional>
#include <string>

#include "facts/fact_context.h"
#include "support/fake_device_tree.h"

namespace plovik::testing {

class FakeUsbBus {
 public:
  explicit FakeUsbBus(FakeDeviceTree& tree) : tree_(tree) {
    for (const char* dir :
         {"bus", "bus/usb", "bus/usb/devices", "bus/usb/drivers", "proc", "usbnodes"}) {
      FakeTtyTree::MakeDir(Base() + dir);
    }
  }

  /// The tree's fact context with the bus's own process table of names.
  FactContext Facts() const {
    FactContext context = tree_.Facts();
    context.proc = Base() + "proc/";
    return context;
  }

  /// The directory of USB device `usbDevice` ("1-4"), as FakeDeviceTree places it.
  std::string DeviceDir(const std::string& usbDevice) const {
    return Base() + "devices/pci0000:00/0000:00:14.0/usb1/" + usbDevice;
  }
  /// Its interface `usbDevice`:1.`number`.
  std::string InterfaceDir(const std::string& usbDevice, int number = 0) const {
    return DeviceDir(usbDevice) + "/" + usbDevice + ":1." + std::to_string(number);
  }

  /// A USB device with no interface yet, listed on the bus, numbered `devnum`.
  void AddDevice(const std::string& usbDevice, const std::string& vendor,
                 const std::string& product, const std::optional<std::string>& productName,
                 int devnum = 5) {
    const std::string dir = DeviceDir(usbDevice);
    std::filesystem::create_directories(dir);
    Attribute(dir, "idVendor", vendor);
    Attribute(dir, "idProduct", product);
    if (productName) Attribute(dir, "product", *productName);
    SetDevnum(usbDevice, devnum);
    FakeTtyTree::Symlink(dir, Base() + "bus/usb/devices/" + usbDevice);
  }

  /// Interface `number` of `usbDevice` of `klass`/`subclass` (two hex digits each), bound to
  /// `driver` when given, and listed on the bus.
  void AddInterface(const std::string& usbDevice, int number, const std::string& klass,
                    const std::string& subclass, const std::optional<std::string>& driver) {
    const std::string dir = InterfaceDir(usbDevice, number);
    std::filesystem::create_directories(dir);
    Attribute(dir, "bInterfaceClass", klass);
    Attribute(dir, "bInterfaceSubClass", subclass);
    if (driver) Bind(usbDevice, number, *driver);
    FakeTtyTree::Symlink(dir, Base() + "bus/usb/devices/" + BaseName(dir));
  }

  void SetDevnum(const std::string& usbDevice, int devnum) {
    Attribute(DeviceDir(usbDevice), "devnum", std::to_string(devnum));
  }

  /// The device's bus number, and its usbfs node usbnodes/BBB/DDD (a regular file here).
  /// Returns the node's path.
  std::string AddUsbNode(const std::string& usbDevice, int busnum, int devnum) {
    Attribute(DeviceDir(usbDevice), "busnum", std::to_string(busnum));
    SetDevnum(usbDevice, devnum);
    char name[16];
    std::snprintf(name, sizeof name, "%03d", busnum);
    const std::string busDir = Base() + "usbnodes/" + name;
    FakeTtyTree::MakeDir(busDir);
    std::snprintf(name, sizeof name, "/%03d", devnum);
    FakeTtyTree::WriteFile(busDir + name, 0644);
    return busDir + name;
  }

  /// The interface's driver link: to `driver`, or none.
  void Bind(const std::string& usbDevice, int number, const std::string& driver) {
    Unbind(usbDevice, number);
    const std::string driverDir = Base() + "bus/usb/drivers/" + driver;
    FakeTtyTree::MakeDir(driverDir);
    FakeTtyTree::Symlink(driverDir, InterfaceDir(usbDevice, number) + "/driver");
  }
  void Unbind(const std::string& usbDevice, int number = 0) {
    ::remove((InterfaceDir(usbDevice, number) + "/driver").c_str());
  }

  /// A program claims the interface through usbfs: the serial driver lets go of it (its port
  /// device and TTY go) and usbfs is bound instead.
  void ClaimThroughUsbfs(const std::string& usbDevice, const std::string& port) {
    RemovePort(usbDevice, port);
    Bind(usbDevice, 0, "usbfs");
  }
  /// The serial driver unbinds: the port goes, the interface stays without a driver.
  void LetGo(const std::string& usbDevice, const std::string& port) {
    RemovePort(usbDevice, port);
    Unbind(usbDevice);
  }
  /// The device is unplugged: all of it goes.
  void Unplug(const std::string& usbDevice) { std::filesystem::remove_all(DeviceDir(usbDevice)); }
  /// The interface goes while the device stays (a new configuration).
  void DropInterface(const std::string& usbDevice) {
    std::filesystem::remove_all(InterfaceDir(usbDevice));
  }

  /// A process `pid` whose name is `comm`.
  void AddProcess(int pid, const std::string& comm) {
    const std::string dir = Base() + "proc/" + std::to_string(pid);
    FakeTtyTree::MakeDir(dir);
    FakeTtyTree::WriteFile(dir + "/comm", 0444, comm + "\n");
  }

  /// Descriptor `fd` of process `pid` open on `path` (its fd folder readable from then on).
  void AddOpenFile(int pid, int fd, const std::string& path) {
    const std::string dir = Base() + "proc/" + std::to_string(pid) + "/fd";
    FakeTtyTree::MakeDir(dir);
    FakeTtyTree::Symlink(path, dir + "/" + std::to_string(fd));
  }

 private:
  std::string Base() const { return tree_.Base(); }

  void RemovePort(const std::string& usbDevice, const std::string& port) {
    std::filesystem::remove_all(InterfaceDir(usbDevice) + "/" + port);
    std::filesystem::remove(tree_.Tty().ClassDir() + port);
    std::filesystem::remove(tree_.DevDir() + port);
  }

  static void Attribute(const std::string& dir, const std::string& name, const std::string& value) {
    FakeTtyTree::WriteFile(dir + "/" + name, 0444, value + "\n");
  }
  static std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  }

  FakeDeviceTree& tree_;
};

}  // namespace plovik::testing
