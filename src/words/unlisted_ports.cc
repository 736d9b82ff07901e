#include "words/unlisted_ports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "facts/sysfs_attributes.h"
#include "ports/port_list.h"
#include "ports/port_sort.h"
#include "ports/serial_port.h"
#include "ports/tty_class_entries.h"
#include "words/port_texts.h"

namespace plovik {
namespace {

// A UART slot where the kernel found no chip reports type 0 (PORT_UNKNOWN).
constexpr const char* kUnknownUartType = "0";

// The group bits a user needs to read and write a node through its group.
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;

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
    return FillText(kGroupLacksPermission, {{"{group}", groupName}});
  }
  const auto& held = facts.processGroups;
  if (std::find(held.begin(), held.end(), node.st_gid) != held.end()) {
    return FillText(kRefusedInGroup, {{"{group}", groupName}});
  }
  // The group database may already list the user while this login still carries the groups
  // it started with.
  const bool listed = facts.primaryGroup == node.st_gid ||
                      (group && std::find(group->members.begin(), group->members.end(),
                                          facts.userName) != group->members.end());
  if (listed) return FillText(kAddedAfterLogin, {{"{group}", groupName}});
  return FillText(kAddUserToGroup, {{"{user}", facts.userName}, {"{group}", groupName}});
}

std::string PermissionReason(const struct stat& node, const GroupFacts& facts) {
  const std::optional<GroupRecord> group =
      facts.groupById ? facts.groupById(node.st_gid) : std::nullopt;
  return FillText(kNoPermission, {{"{owner}", OwnerName(node.st_uid, facts)},
                                  {"{group}", GroupName(node.st_gid, group)},
                                  {"{mode}", ModeText(node.st_mode)},
                                  {"{advice}", PermissionAdvice(node, facts, group)}});
}

/// `given`, or else the real facts, read on first use: a look-up in the user databases can
/// be slow (NSS may ask a directory server) and most calls never need one.
class LazyFacts {
 public:
  explicit LazyFacts(const GroupFacts* given) : given_(given) {}
  const GroupFacts& Get() {
    if (given_ != nullptr) return *given_;
    if (!read_) read_ = CurrentGroupFacts();
    return *read_;
  }

 private:
  const GroupFacts* given_;
  std::optional<GroupFacts> read_;
};

/// Why `name`, rejected by the qualification, is not listed.
std::string Reason(const std::string& name, const struct stat& node, const PortRoots& roots,
                   LazyFacts& facts) {
  // An empty UART slot needs no permission advice: nothing would answer anyway.
  if (ReadAttribute(roots.ttyClass + name + "/type") == kUnknownUartType) return kNoHardware;
  if (::access((roots.dev + name).c_str(), R_OK | W_OK) != 0) {
    return PermissionReason(node, facts.Get());
  }
  // The node opens, so the terminal probe of a UART was what failed.
  return kNoHardware;
}

std::vector<std::string> Explain(const PortRoots& roots, LazyFacts facts) {
  PortNameList unlisted;
  for (const std::string& name : ListTtyClassEntries(roots.ttyClass).names) {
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

}  // namespace

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots) {
  return Explain(roots, LazyFacts(nullptr));
}

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots, const GroupFacts& facts) {
  return Explain(roots, LazyFacts(&facts));
}

}  // namespace plovik
