#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/port_paths.h"
#include "ports/serial_port.h"

namespace plovik {

// What the last terminal probe of each UART answered, so that a later question (why is this
// TTY not listed?) is answered without opening its node again: an open raises DTR and RTS,
// which resets many boards, and a port held exclusively answers EBUSY.
//
// Module-level state of the GUI thread: written only by the qualification (QualifyPort, run by
// the scan and by the event application for arrivals and attribute changes), read by the
// tooltips. Entries are keyed by the node's path (dev root + name) and only UARTs probed while
// their class entry was there get one; the scan drops every name its class directory no
// longer holds, so the memory never outgrows the class directory.

/// The answer of the last probe of `name`'s node (kPort or kNoAnswer), or nullopt when none
/// was made, or the name has since been found to need none (no driver, no type attribute).
/// Opens nothing.
std::optional<PortVerdict> LastProbeVerdict(const std::string& name,
                                            const PortRoots& roots = PortRoots{});

/// Qualification only: keeps `verdict` as the answer of the probe of `node` just made.
void RememberProbe(const std::string& node, PortVerdict verdict);

/// Qualification only: drops the answer kept for `node`, if any.
void ForgetProbe(const std::string& node);

/// Drops the answers kept for the nodes under `roots.dev` whose name is not among `names`
/// (the complete listing of the class directory).
void KeepProbesOf(const std::vector<std::string>& names, const PortRoots& roots = PortRoots{});

}  // namespace plovik
