#pragma once

#include <optional>
#include <string>

#include "facts/fact_context.h"
#include "report/port_report.h"

namespace plovik {

/// What the tooltips know of the system where `context` points, read now: every port the
/// window would list, in its order, with its row tooltip's lines and the facts behind them;
/// every TTY with a driver that is not listed and why; every USB serial device without a
/// port; and the fixes that apply to each port. What ModemManager uses is what
/// `ModemPorts()` holds: nothing here asks the bus. The process table is read once for all of
/// it. Never opens a device node: a UART is judged by its type attribute where the window
/// would probe it (see `TerminalProbe`).
Report GatherReport(const FactContext& context = {});

/// The same for the one port that `given` names (see `ResolvePortName`), listed or not: a
/// report holding only that port. nullopt when `given` names no such port.
std::optional<Report> GatherPortReport(const std::string& given, const FactContext& context = {});

}  // namespace plovik
