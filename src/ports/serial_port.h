#pragma once

#include <string>

#include "ports/port_paths.h"

namespace plovik {

/// Where the qualification of a TTY name stopped: the first test that decided it.
enum class PortVerdict {
  kNotAName,     ///< ".", "..", or a text containing '/': never an entry of a directory
  kNoReadWrite,  ///< the device node is missing or not both readable and writable
  kNoDriver,     ///< the class entry has no driver directory (or no class entry at all)
  kNoAnswer,     ///< a UART (type attribute present) whose node fails the terminal probe
  kPort,         ///< a serial port the user can open and use
};

/// Whether qualification may open a UART's node for the terminal probe. kTypeOnly judges a UART
/// by its type attribute alone (0: a slot where the kernel found no chip), opens nothing and
/// keeps nothing: for a report that must never raise a port's modem lines.
enum class TerminalProbe { kOpen, kTypeOnly };

/// The verdict on `name` (a bare entry name such as "ttyUSB0"), reached by these tests in this
/// order: a bare name; the node readable and writable (access(), real user and group); the
/// driver link a directory (links followed); then, only when the class entry carries a type
/// attribute, the terminal probe: one non-blocking open of the node and TCGETS, closed again
/// before the call returns (with `probe` kTypeOnly, the type attribute instead, and nothing is
/// kept). The only side effect besides that open: the answer of a probe made
/// is kept (see probe_memory.h) and forgotten when the name turns out to need none. Reports
/// nothing. GUI thread only.
PortVerdict QualifyPort(const std::string& name, const PortRoots& roots = PortRoots{},
                        TerminalProbe probe = TerminalProbe::kOpen);

/// True when the class entry of `name` carries a type attribute, as the entries of the kernel's
/// UART ports do (present: it exists and is no directory, links followed; its content does not
/// count). Opens nothing.
bool HasTypeAttribute(const std::string& name, const PortRoots& roots = PortRoots{});

/// True when `name` is a serial port the user can open and use: `QualifyPort` gives kPort.
/// The one admission test of the port list.
bool IsSerialPort(const std::string& name, const PortRoots& roots = PortRoots{});
/// The same, with the terminal probe as `probe` says.
bool IsSerialPort(const std::string& name, const PortRoots& roots, TerminalProbe probe);

}  // namespace plovik
