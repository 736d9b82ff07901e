#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "facts/departure_memory.h"
#include "facts/fact_context.h"
#include "facts/port_holding.h"
#include "facts/port_identity.h"
#include "facts/process_table.h"

namespace plovik {

/// A name a listed port had before, on the same USB device, and who still holds the node of
/// that name. The kernel gives a device's port the next free number when its old node is
/// still held: a process kept a descriptor on it, or a lock on its inode, across the replug.
struct FormerName {
  std::string name;                  ///< the old bare TTY name, "ttyACM0"
  std::optional<int64_t> leftAt;     ///< millisecond clock when it left; absent when guessed
  bool guessed = false;              ///< seen only from what holds it now, not remembered
  std::vector<PortHolding> holders;  ///< ascending by pid; never empty
};

/// Whether `a` and `b` are ports of the same USB device: the same vendor, product and serial
/// number when both have a serial number, else the same socket (the USB device's path in
/// sysfs); and, when both show one, the same interface of it ("1.0"). Never for a port off USB.
bool SameUsbPort(const PortIdentity& a, const PortIdentity& b);

/// Who holds the node that `node` describes, though it may be gone from the device
/// directory: processes with a descriptor on the same device (st_rdev of a character
/// device, else st_dev and st_ino) and processes holding a kernel lock on its inode,
/// ascending by pid. This process is left out, and so is a lock that names no process.
std::vector<PortHolding> NodeHolders(const NodeIdentity& node, ProcessTable& processes);

/// The former names of `port`, newest first: the ports of `recent` (departures, newest
/// first) that were ports of the same USB device (see `SameUsbPort`), whose name is not
/// `port`'s own, whose node is not back in `roots.dev`, and whose old node someone still
/// holds. Each name once, by its latest departure. None when the old ports are no longer held:
/// that was an ordinary replug.
std::vector<FormerName> FindFormerNames(const PortIdentity& port,
                                        const std::vector<Departure>& recent,
                                        const PortRoots& roots, ProcessTable& processes);

/// `FindFormerNames` for listed port `name` read now under `context.ports`, against the
/// program's departure memory at `context.clock`'s reading.
std::vector<FormerName> RememberedFormerNames(const std::string& name, const FactContext& context,
                                              ProcessTable& processes);

/// A guess at the former names of port `name` without any memory of departures, from what
/// holds nodes now: a descriptor whose link in /proc/PID/fd reads `context.ports.dev` + OLD +
/// " (deleted)", on a character device of the same major number as `name`'s node but another
/// device, where OLD is of the same family as `name` (the same name but for its trailing
/// digits) and no node OLD is there now. Ascending by name; each marked guessed, without a
/// time. Only descriptors the user may read are seen, so locks alone never make a guess.
std::vector<FormerName> GuessFormerNames(const std::string& name, const FactContext& context,
                                         ProcessTable& processes);

}  // namespace plovik
