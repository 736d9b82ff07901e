#pragma once

#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "facts/former_names.h"
#include "facts/process_table.h"

namespace plovik {

/// Tooltip lines for port `name`, read from sysfs and the device directory at the moment of
/// the call (nothing is cached). Raw bytes as the files hold them, each attribute cut at its
/// first line feed or NUL; the caller escapes them for display. In order: the product line
/// (the USB product, "product — interface" when the interface names itself differently, else
/// the interface string, else the driver's name); the maker, "VID:PID" and serial line; the
/// driver and location line (USB interface such as "1-4:1.0", for an FTDI chip of several
/// channels the port's "channel B", for an ftdi_sio port "latency timer 16 ms"; or a UART's
/// port and irq); who holds the port (see `DescribeHolders`); the names the port had before
/// on the same USB device whose old nodes are still held (see `DescribeFormerNames`):
/// `formerNames` when given, else those the departure memory knows; whether ModemManager uses it
/// (see `DescribeModemUse`); each stable path (see `StablePaths`), with a line
/// after the by-id links when their name is shared by the model; then "middle-click copies "
/// + what `StablePath(name)` gives, named "the by-id link" or "the by-path link" when it is
/// one of those; and for a USB port, the command that prints a udev rule giving it a fixed
/// name. A product or maker that the device does not give, or gives only as
/// a generic string (see `IsGenericUsbString`), is taken from `lookup` by the USB IDs when it
/// knows one, marked " (from the hardware database)". Lines whose facts are all missing are
/// left out; nothing is shown empty. Who holds it comes from `processes`, read once for the
/// showing. Never throws on a missing or unreadable file, and never opens the port.
std::vector<std::string> DescribePort(const std::string& name, const FactContext& context,
                                      ProcessTable& processes,
                                      const std::vector<FormerName>* formerNames = nullptr);

}  // namespace plovik
