#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "facts/hardware_database.h"
#include "facts/usb_device.h"

namespace plovik {

/// "1a86:7523": a USB device's vendor and product IDs as lsusb writes them; nullopt unless
/// both are known.
std::optional<std::string> UsbIdsText(std::optional<uint16_t> vendorId,
                                      std::optional<uint16_t> productId);

/// What a USB device says of itself, and what the hardware database adds where it says
/// nothing of use: a missing or generic (see `IsGenericUsbString`) product or manufacturer
/// string gives way to the database's name for the device's IDs, marked
/// " (from the hardware database)". The database is asked at most once, and only when needed.
class UsbDeviceNames {
 public:
  /// The device's own strings and its IDs, as read.
  UsbDeviceNames(std::optional<std::string> product, std::optional<std::string> manufacturer,
                 std::optional<uint16_t> vendorId, std::optional<uint16_t> productId,
                 HardwareNameLookup lookup);
  UsbDeviceNames(const UsbDeviceFacts& device, HardwareNameLookup lookup);

  const std::optional<std::string>& Product() const { return product_; }
  /// `UsbIdsText` of the device's IDs.
  std::optional<std::string> IdsText() const { return UsbIdsText(vendorId_, productId_); }

  /// The device's product string when it names the product, else the database's model;
  /// nullopt when neither does.
  std::optional<std::string> ProductName();

  /// `ProductName`, else the device's own (generic) product string, which still says more
  /// than nothing.
  std::optional<std::string> ProductNameOrString();

  /// The same as `ProductName` for the manufacturer, falling back to the device's own string.
  std::optional<std::string> MakerName();

  /// "USB Serial, 1a86:7523": `ProductNameOrString` and then `IdsText`, each when known, in
  /// the order the row tooltip shows them; empty when neither is.
  std::string ProductAndIds();

 private:
  const HardwareNames& Database();

  std::optional<std::string> product_;
  std::optional<std::string> manufacturer_;
  std::optional<uint16_t> vendorId_;
  std::optional<uint16_t> productId_;
  HardwareNameLookup lookup_;
  std::optional<HardwareNames> names_;
};

}  // namespace plovik
