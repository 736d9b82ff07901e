#include "words/unlisted_ports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

#include "facts/sysfs_attributes.h"
#include "ports/port_list.h"
#include "ports/port_sort.h"
#include "ports/probe_memory.h"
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

/// The group facts of one showing: `given`, or else the real ones, read on first use; and
/// every group and user look-up made at most once per id. A look-up in the user databases can
/// be slow (NSS may ask a directory server), most showings need none, and many ports share
/// one group and one owner.
class ShowingFacts {
 public:
  explicit ShowingFacts(const GroupFacts* given) : given_(given) {}

  const GroupFacts& Get() {
    if (given_ != nullptr) return *given_;
    if (!read_) read_ = CurrentGroupFacts();
    return *read_;
  }

  const std::optional<GroupRecord>& Group(gid_t gid) {
    auto [at, added] = groups_.try_emplace(gid);
    if (added && Get().groupById) at->second = Get().groupById(gid);
    return at->second;
  }

  std::string OwnerName(uid_t uid) {
    auto [at, added] = owners_.try_emplace(uid);
    if (added && Get().userById) at->second = Get().userById(uid);
    return at->second ? *at->second : std::to_string(uid);
  }

 private:
  const GroupFacts* given_;
  std::optional<GroupFacts> read_;
  std::map<gid_t, std::optional<GroupRecord>> groups_;
  std::map<uid_t, std::optional<std::string>> owners_;
};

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

std::string PermissionReason(const struct stat& node, ShowingFacts& facts) {
  const std::optional<GroupRecord>& group = facts.Group(node.st_gid);
  return FillText(kNoPermission, {{"{owner}", facts.OwnerName(node.st_uid)},
                                  {"{group}", GroupName(node.st_gid, group)},
                                  {"{mode}", ModeText(node.st_mode)},
                                  {"{advice}", PermissionAdvice(node, facts.Get(), group)}});
}

/// Why a TTY the kernel offers is not listed.
enum class Unlisted { kNoPermission, kNoHardware };

/// Why `name`, whose class entry has a bound driver and whose node exists, is not listed;
/// nullopt when it is (or would be) listed. Decided without opening the node: the access test,
/// the UART's type attribute (0 is a slot where the kernel found no chip), and the answer of
/// the last terminal probe that qualification made. A UART whose node was never probed is not
/// called unlisted.
std::optional<Unlisted> WhyUnlisted(const std::string& name, const PortRoots& roots) {
  const bool uart = HasTypeAttribute(name, roots);
  const bool readWrite = ::access((roots.dev + name).c_str(), R_OK | W_OK) == 0;
  const std::optional<PortVerdict> probed = uart ? LastProbeVerdict(name, roots) : std::nullopt;
  if (readWrite && probed == PortVerdict::kPort) return std::nullopt;
  // An empty UART slot needs no permission advice: nothing would answer anyway.
  if (uart && ReadAttribute(roots.ttyClass + name + "/type") == kUnknownUartType)
    return Unlisted::kNoHardware;
  if (!readWrite) return Unlisted::kNoPermission;
  if (probed == PortVerdict::kNoAnswer) return Unlisted::kNoHardware;
  return std::nullopt;
}

struct UnlistedPort {
  struct stat node;
  Unlisted why;
};

std::vector<std::string> Explain(const PortRoots& roots, ShowingFacts facts) {
  PortNameList order;
  std::map<std::string, UnlistedPort> unlisted;
  for (const std::string& name : ListTtyClassEntries(roots.ttyClass).names) {
    if (!IsBareName(name)) continue;
    if (!IsDirectory(roots.ttyClass + name + "/device/driver")) continue;
    struct stat node = {};
    if (::stat((roots.dev + name).c_str(), &node) != 0) continue;
    if (const std::optional<Unlisted> why = WhyUnlisted(name, roots)) {
      order.Append(name);
      unlisted.emplace(name, UnlistedPort{node, *why});
    }
  }
  if (order.Count() == 0) return {kEveryPortListed};
  SortPortNames(order);
  std::vector<std::string> lines;
  for (const std::string& name : order.Names()) {
    const UnlistedPort& port = unlisted.at(name);
    lines.push_back(name + ": " +
                    (port.why == Unlisted::kNoHardware ? std::string(kNoHardware)
                                                       : PermissionReason(port.node, facts)));
  }
  return lines;
}

}  // namespace

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots) {
  return Explain(roots, ShowingFacts(nullptr));
}

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots, const GroupFacts& facts) {
  return Explain(roots, ShowingFacts(&facts));
}

}  // namespace plovik
