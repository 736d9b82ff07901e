#pragma once

#include <optional>
#include <string>

#include "facts/hardware_database.h"

namespace plovik {

/// What a USB device says of itself, and what the hardware database adds where it says
/// nothing of use: a missing or generic (see `IsGenericUsbString`) product or manufacturer
/// string gives way to the database's name for the device's IDs, marked
/// " (from the hardware database)". The database is asked at most once, and only when needed.
class UsbDeviceNames {
 public:
  /// The device's own strings and its IDs (four lower-case hex digits each), as read.
  UsbDeviceNames(std::optional<std::string> product, std::optional<std::string> manufacturer,
                 std::optional<std::string> vendorId, std::optional<std::string> productId,
                 HardwareNameLookup lookup);

  const std::optional<std::string>& Product() const { return product_; }
  const std::optional<std::string>& VendorId() const { return vendorId_; }
  const std::optional<std::string>& ProductId() const { return productId_; }

  /// The device's product string when it names the product, else the database's model;
  /// nullopt when neither does.
  std::optional<std::string> ProductName();

  /// `ProductName`, else the device's own (generic) product string, which still says more
  /// than nothing.
  std::optional<std::string> ProductNameOrString();

  /// The same as `ProductName` for the manufacturer, falling back to the device's own string.
  std::optional<std::string> MakerName();

 private:
  const HardwareNames& Database();

  std::optional<std::string> product_;
  std::optional<std::string> manufacturer_;
  std::optional<std::string> vendorId_;
  std::optional<std::string> productId_;
  HardwareNameLookup lookup_;
  std::optional<HardwareNames> names_;
};

}  // namespace plovik
