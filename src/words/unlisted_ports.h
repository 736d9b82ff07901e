#pragma once

#include <string>
#include <vector>

#include "facts/group_facts.h"
#include "facts/unlisted_ttys.h"
#include "ports/port_paths.h"

namespace plovik {

/// One line per TTY the user cannot use although the kernel offers it: its class entry has a
/// bound driver and its device node exists, yet the node is not readable and writable, or it
/// is a UART with nothing behind it: its type attribute reads 0 (an empty slot, whatever its
/// permissions), or the last terminal probe the qualification made found no terminal there
/// (probe_memory.h). Each line names the port and a reason a person can act on (missing read
/// and write permission with the node's owner, group and mode and what to do; or no hardware).
/// Lines read "NAME: reason", in the ports' natural order. When there is no such TTY, the single
/// line "every serial port with a driver is listed". Reads the file system at the call and
/// never opens a device node. Each group and owner is looked up at most once per call; this
/// form reads the user databases (`CurrentGroupFacts`) only when some port lacks permission.
std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots = {});

/// The same with the group facts given.
std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots, const GroupFacts& facts);

/// What the lines of `ttys` say, one per TTY in their order, and the names they give the
/// nodes' owners and groups (empty for a TTY with no hardware). `facts` as above; null: the
/// real ones, read only when some TTY lacks permission.
struct UnlistedPortWords {
  std::string line;  ///< "NAME: reason"
  std::string owner;
  std::string group;
};
std::vector<UnlistedPortWords> WordUnlistedTtys(const std::vector<UnlistedTty>& ttys,
                                                const GroupFacts* facts = nullptr);

}  // namespace plovik
