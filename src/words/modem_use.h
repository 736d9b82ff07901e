#pragma once

#include <optional>
#include <string>

#include "bus/modem_ports.h"

namespace plovik {

/// The tooltip line for port `name` when one of ModemManager's modems uses it, as `table`
/// (by default what ModemManager has said so far) tells: "used by ModemManager as a modem
/// port", then in parentheses what for ("AT", "GPS", ...) and "primary" for the modem's
/// primary port, where known. Nullopt for a port no modem lists, and for one that its modem
/// lists as ignored. Never asks the bus.
std::optional<std::string> DescribeModemUse(const std::string& name,
                                            const ModemPortTable& table = ModemPorts());

}  // namespace plovik
