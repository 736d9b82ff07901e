/*
 * Reads what sysfs tells of an FTDI port: the latency timer from the port's device, and the
 * channel as the interface number only when the USB device has more than one interface.
 */
#include "facts/ftdi_port.h"

#include <string_view>

#include "facts/fact_constants.h"
#include "facts/sysfs_attributes.h"

namespace plovik {
namespace {

/// The number of interfaces of a USB device's configuration, which sysfs pads to two
/// places (" 4").
std::optional<unsigned> InterfaceCount(const std::string& usbDevice) {
  const std::optional<std::string> text = ReadAttribute(usbDevice + "/bNumInterfaces");
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  return ParseDecimal(digits);
}

}  // namespace

FtdiPortFacts ReadFtdiPort(const DevicePlaces& places) {
  FtdiPortFacts facts;
  // An absent driver compares unequal to kFtdiDriver, so such a port gets empty facts.
  if (places.driver != kFtdiDriver || !places.device) return facts;
  facts.latencyTimerMs = ReadDecimalAttribute(*places.device + "/latency_timer");
  if (places.interface && places.usbDevice) {
    const std::optional<unsigned> interfaces = InterfaceCount(*places.usbDevice);
    // A single-interface chip leaves the channel absent.
    if (interfaces && *interfaces > 1) {
      facts.channel = ReadHexByte(*places.interface + "/bInterfaceNumber");
    }
  }
  return facts;
}

}  // namespace plovik
