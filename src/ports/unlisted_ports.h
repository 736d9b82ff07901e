#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ports/port_paths.h"

namespace plovik {

/// One entry of the group database.
struct GroupRecord {
  std::string name;
  std::vector<std::string> members;  ///< user names listed for the group (not primary members)
};

/// What decides the advice for a port the user may not open. `CurrentGroupFacts` gives the
/// real ones; tests build their own.
struct GroupFacts {
  std::string userName;               ///< login name of the real user; "$USER" when unknown
  std::optional<gid_t> primaryGroup;  ///< the user's group in the password database
  std::vector<gid_t> processGroups;   ///< real group and supplementary groups of this process
  std::function<std::optional<GroupRecord>(gid_t)> groupById;  ///< group database lookup
  std::function<std::optional<std::string>(uid_t)> userById;   ///< password database lookup
};

/// The facts for the user running this process, read now from the password and group
/// databases and from getgroups().
GroupFacts CurrentGroupFacts();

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
