#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plovik {

/// The library that holds udev's hardware database reader, loaded by file name on first need.
inline constexpr const char* kUdevLibraryName = "libudev.so.1";

/// What the hardware database knows of a USB vendor and product ID pair.
struct HardwareNames {
  std::optional<std::string> vendor;  ///< ID_VENDOR_FROM_DATABASE
  std::optional<std::string> model;   ///< ID_MODEL_FROM_DATABASE
  bool operator==(const HardwareNames&) const = default;
};

/// Where the tooltips get names that a USB device does not give itself. Tests pass their own.
using HardwareNameLookup = HardwareNames (*)(uint16_t vendor, uint16_t product);

/// The names udev's hardware database (the data `lsusb` shows) gives for the USB device
/// `vendor`:`product`, looked up as "usb:vXXXXpYYYY*". The first call loads libudev by file
/// name and opens the database; both are kept for the life of the process, and a failure to
/// get either is remembered, so later calls answer at once. No names without libudev, without
/// a database, or when called from another thread than the first caller's (libudev's objects
/// belong to the thread that made them; the program asks from the GUI thread only). Never
/// reports anything.
HardwareNames HardwareDatabaseNames(uint16_t vendor, uint16_t product);

/// A lookup that knows no names: the tooltip as it is without a database.
HardwareNames NoHardwareNames(uint16_t vendor, uint16_t product);

}  // namespace plovik
