#pragma once

#include <optional>
#include <string>

namespace plovik {

/// What a USB id pair is called in a hardware database: the maker and the model.
struct UsbIdNames {
  std::optional<std::string> vendor;
  std::optional<std::string> product;
};

/// The names of the USB device `vendorId`:`productId` (four lower-case hex digits each), for
/// the lines about ports that left and USB devices without a port. This is the one place
/// those lines get names from a hardware database; none is consulted yet, so the result is
/// always empty and the lines show the ids (and the device's own product string) alone.
UsbIdNames LookUpUsbNames(const std::string& vendorId, const std::string& productId);

}  // namespace plovik
