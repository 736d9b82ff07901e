#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace plovik
