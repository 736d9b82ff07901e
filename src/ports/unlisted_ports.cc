#include "ports/unlisted_ports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "ports/port_list.h"
#include "ports/port_sort.h"
#include "ports/port_texts.h"
#include "ports/serial_port.h"
#include "ports/sysfs_attributes.h"
#include "ports/tty_class_entries.h"

namespace plovik {
namespace {

// A UART slot where the kernel found no chip reports type 0 (PORT_UNKNOWN).
constexpr const char* kUnknownUartType = "0";

// The group bits a user needs to read and write a node through its group.
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The mode as `ls -l` prints it: "crw-rw----".
std::string ModeText(mode_t mode) {
  std::string text = S_ISCHR(mode)    ? "c"
                     : S_ISBLK(mode)  ? "b"
                     : S_ISDIR(mode)  ? "d"
                     : S_ISFIFO(mode) ? "p"
                     : S_ISSOCK(mode) ? "s"
                                      : "-";
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) {
    text += (mode & (0400u >> bit)) != 0 ? letters[bit] : '-';
  }
  return text;
}

std::string GroupName(gid_t gid, const std::optional<GroupRecord>& record) {
  return record ? record->name : std::to_string(gid);
}

std::string OwnerName(uid_t uid, const GroupFacts& facts) {
  std::optional<std::string> name = facts.userById ? facts.userById(uid) : std::nullopt;
  return name ? *name : std::to_string(uid);
}

/// What the user can do about a node the access test refused.
std::string PermissionAdvice(const struct stat& node, const GroupFacts& facts,
                             const std::optional<GroupRecord>& group) {
  const std::string groupName = GroupName(node.st_gid, group);
  if ((node.st_mode & kGroupReadWrite) != kGroupReadWrite) {
    return "its group " + groupName + " may not read and write it";
  }
  const auto& held = facts.processGroups;
  if (std::find(held.begin(), held.end(), node.st_gid) != held.end()) {
    return "access is refused although you are in " + groupName;
  }
  // The group database may already list the user while this login still carries the groups
  // it started with.
  const bool listed = facts.primaryGroup == node.st_gid ||
                      (group && std::find(group->members.begin(), group->members.end(),
                                          facts.userName) != group->members.end());
  if (listed) return "you were added to " + groupName + " after this login: log out and in again";
  return "sudo adduser " + facts.userName + " " + groupName;
}

std::string PermissionReason(const struct stat& node, const GroupFacts& facts) {
  const std::optional<GroupRecord> group =
      facts.groupById ? facts.groupById(node.st_gid) : std::nullopt;
  return std::string(kNoPermission) + " (owner " + OwnerName(node.st_uid, facts) + ", group " +
         GroupName(node.st_gid, group) + ", " + ModeText(node.st_mode) +
         "): " + PermissionAdvice(node, facts, group);
}

/// Why `name`, rejected by the qualification, is not listed.
std::string Reason(const std::string& name, const struct stat& node, const PortRoots& roots,
                   const GroupFacts& facts) {
  // An empty UART slot needs no permission advice: nothing would answer anyway.
  if (ReadAttribute(roots.ttyClass + name + "/type") == kUnknownUartType) return kNoHardware;
  if (::access((roots.dev + name).c_str(), R_OK | W_OK) != 0) {
    return PermissionReason(node, facts);
  }
  // The node opens, so the terminal probe of a UART was what failed.
  return kNoHardware;
}

}  // namespace

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots, const GroupFacts& facts) {
  PortNameList unlisted;
  for (const std::string& name : ListTtyClassEntries(roots.ttyClass)) {
    if (!IsBareName(name)) continue;
    if (!IsDirectory(roots.ttyClass + name + "/device/driver")) continue;
    struct stat node {};
    if (::stat((roots.dev + name).c_str(), &node) != 0) continue;
    if (!IsSerialPort(name, roots)) unlisted.Append(name);
  }
  if (unlisted.Count() == 0) return {kEveryPortListed};
  SortPortNames(unlisted);
  std::vector<std::string> lines;
  for (const std::string& name : unlisted.Names()) {
    struct stat node {};
    // Gone since the first look: nothing left to explain.
    if (::stat((roots.dev + name).c_str(), &node) != 0) continue;
    lines.push_back(name + ": " + Reason(name, node, roots, facts));
  }
  if (lines.empty()) lines.emplace_back(kEveryPortListed);
  return lines;
}

}  // namespace plovik
