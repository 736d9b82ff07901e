#pragma once

#include <optional>
#include <string>

namespace plovik {

/// What a USB id pair is called in a hardware database: the maker and the model.
struct UsbNames {
  std::optional<std::string> vendor;
  std::optional<std::string> product;
};

/// The names of the USB device `vendorId`:`productId` (four lower-case hex digits each).
/// No database is consulted yet: the result is always empty, and callers show the ids alone.
UsbNames LookUpUsbNames(const std::string& vendorId, const std::string& productId);

}  // namespace plovik
