#pragma once

#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "facts/portless_devices.h"
#include "facts/process_table.h"

namespace plovik {

/// One line per USB device that looks like a serial adapter and has no port (see
/// `FindPortlessUsbDevices`): the interfaces' USB locations ("1-4:1.0"), the product and IDs
/// as every tooltip line gives them, and what holds it or what is missing. The product is
/// named as the row tooltip names it (a missing or generic product string gives way to
/// `context.lookup`'s model, marked " (from the hardware database)"). No lines when there is
/// none.
std::vector<std::string> ExplainPortlessUsbDevices(const FactContext& context,
                                                   ProcessTable& processes);

/// The line for one such device.
std::string PortlessUsbLine(const PortlessUsbDevice& portless, HardwareNameLookup lookup);

}  // namespace plovik
