#pragma once

// USB devices the tooltip benchmarks put on their fake bus beside their own adapters.

#include <optional>
#include <string>

#include "support/fake_usb_bus.h"

namespace plovik::testing {

/// 17 USB keyboards, at 2-1 .. 2-17: devices a look for serial adapters passes over.
inline void AddKeyboards(FakeUsbBus& bus) {
  for (int i = 0; i < 17; ++i) {
    const std::string usb = "2-" + std::to_string(i + 1);
    bus.AddDevice(usb, "046d", "c31c", "USB Keyboard");
    bus.AddInterface(usb, 0, "03", "01", std::string("usbhid"));
  }
}

/// Three devices that look like serial adapters and have no port: an FTDI chip whose
/// product ID was erased (3-1), an ACM board without a driver (3-2) and a CP2102 that a
/// program holds through usbfs (3-3).
inline void AddPortlessAdapters(FakeUsbBus& bus) {
  bus.AddDevice("3-1", "0403", "0000", "FT232R USB UART");
  bus.AddInterface("3-1", 0, "ff", "ff", std::nullopt);
  bus.AddDevice("3-2", "2341", "0043", "Arduino Uno");
  bus.AddInterface("3-2", 0, "02", "02", std::nullopt);
  bus.AddInterface("3-2", 1, "0a", "00", std::nullopt);
  bus.AddDevice("3-3", "10c4", "ea60", "CP2102 USB to UART Bridge Controller");
  bus.AddInterface("3-3", 0, "ff", "00", std::string("usbfs"));
}

}  // namespace plovik::testing
