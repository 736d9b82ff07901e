#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plovik {

/// What sysfs says of one USB device (a directory such as ".../usb1/1-4"). Each member the
/// device does not show, or shows in a form it should not have, is absent.
struct UsbDeviceFacts {
  std::optional<uint16_t> vendorId;   ///< idVendor
  std::optional<uint16_t> productId;  ///< idProduct
  std::optional<std::string> product;
  std::optional<std::string> manufacturer;
  std::optional<std::string> serial;
  std::optional<unsigned> busnum;
  std::optional<unsigned> devnum;  ///< the device's number on its bus, new at each plug
};

/// What sysfs says of one interface of a USB device (".../1-4/1-4:1.0").
struct UsbInterfaceFacts {
  std::string location;                    ///< the directory's name, "1-4:1.0"
  std::optional<uint8_t> number;           ///< bInterfaceNumber
  std::optional<uint8_t> klass;            ///< bInterfaceClass
  std::optional<uint8_t> subclass;         ///< bInterfaceSubClass
  std::optional<std::string> description;  ///< the interface string ("interface")
  std::optional<std::string> driver;       ///< the bound driver's name
};

/// How much of a device or interface to read: all of it; only what tells whether it is a
/// serial device (a device's IDs; an interface's class, subclass and driver), for a scan of
/// the whole bus that reads the rest only of the few that matter; or only a device's serial
/// number, which decides what a middle click copies.
enum class UsbRead { kAll, kKind, kSerial };

/// The device at `dir`, read now. Never throws on a missing or unreadable attribute.
UsbDeviceFacts ReadUsbDevice(const std::string& dir, UsbRead read = UsbRead::kAll);

/// The interface at `dir`, read now. Never throws on a missing or unreadable attribute.
UsbInterfaceFacts ReadUsbInterface(const std::string& dir, UsbRead read = UsbRead::kAll);

}  // namespace plovik
