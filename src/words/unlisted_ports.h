#pragma once

#include <string>
#include <vector>

#include "facts/group_facts.h"
#include "ports/port_paths.h"

namespace plovik {

/// One line per TTY the user cannot open although the kernel offers it: its class entry has a
/// bound driver, its device node exists, yet `IsSerialPort` rejects it. Each line names the
/// port and a reason a person can act on (missing read and write permission with the node's
/// owner, group and mode and what to do; or no hardware behind a UART, which is also the
/// reason for a UART slot whose type attribute reads 0 whatever its permissions). Lines read
/// "NAME: reason", in the ports' natural order. When there is no such TTY, the single line "every
/// serial port with a driver is listed". Reads the file system at the call; may open UART nodes for
/// the terminal probe. This form consults the user databases (`CurrentGroupFacts`) only when some
/// port lacks permission.
std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots = {});

/// The same with the group facts given.
std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots, const GroupFacts& facts);

}  // namespace plovik
