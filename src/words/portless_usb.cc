/*
 * Turns each USB device that FindPortlessUsbDevices reports as a serial adapter without a port
 * into one line of text. The line joins the device's interface locations, the product and IDs as
 * UsbDeviceNames gives them, and a state phrase chosen by the device's PortlessState.
 * ExplainPortlessUsbDevices runs the search once and words each result in order, while
 * PortlessUsbLine words a single device.
 */
#include "words/portless_usb.h"

#include <cstdio>

#include "words/departure_texts.h"
#include "words/port_texts.h"
#include "words/usb_device_names.h"

namespace plovik {
namespace {

std::string StateText(const PortlessUsbDevice& portless) {
  // A missing driver fills "{driver}" with an empty string instead of failing.
  const std::string_view driver = portless.driver ? std::string_view(*portless.driver) : "";
  switch (portless.state) {
    case PortlessState::kClaimedByBrltty:
      // When no brltty pid is known, "{pid}" reads 0.
      return FillText(kClaimedByBrltty, {{"{pid}", std::to_string(portless.brltty.value_or(0))},
                                         {"{advice}", kBrlttyAdvice}});
    case PortlessState::kClaimedByProgram:
      return kClaimedByProgram;
    case PortlessState::kNoDriver:
      return kNoDriver;
    case PortlessState::kNoDriverExpected:
      return FillText(kNoDriverExpected, {{"{driver}", driver}});
    case PortlessState::kErasedProductId: {
      // sizeof "ffff" is 5 bytes, which is four hex digits plus the terminator, so %04x fits any
      // 16-bit ID. A missing vendor ID prints "0000".
      char vendor[sizeof "ffff"];
      std::snprintf(vendor, sizeof vendor, "%04x", unsigned{portless.device.vendorId.value_or(0)});
      return FillText(kErasedProductId, {{"{driver}", driver}, {"{vendor}", vendor}});
    }
  }
  // Reached only for a state value outside the listed cases, which then falls back to the
  // no-driver text.
  return kNoDriver;
}

}  // namespace

std::string PortlessUsbLine(const PortlessUsbDevice& portless, HardwareNameLookup lookup) {
  std::string locations;
  for (const std::string& location : portless.locations) {
    // The separator goes in only between entries, so "1-4:1.0" and "1-4:1.1" give "1-4:1.0,
    // 1-4:1.1", and no locations give an empty field.
    if (!locations.empty()) locations += kFieldJoin;
    locations += location;
  }
  return FillText(kPortlessDevice,
                  {{"{location}", locations},
                   {"{device}", UsbDeviceNames(portless.device, lookup).ProductAndIds()},
                   {"{state}", StateText(portless)}});
}

std::vector<std::string> ExplainPortlessUsbDevices(const FactContext& context,
                                                   ProcessTable& processes) {
  std::vector<std::string> lines;
  for (const PortlessUsbDevice& portless : FindPortlessUsbDevices(context, processes)) {
    lines.push_back(PortlessUsbLine(portless, context.lookup));
  }
  return lines;
}

}  // namespace plovik
