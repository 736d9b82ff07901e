#include "words/unlisted_ports.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>

#include "words/port_texts.h"

namespace plovik {
namespace {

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

std::vector<UnlistedPortWords> Word(const std::vector<UnlistedTty>& ttys, ShowingFacts facts) {
  std::vector<UnlistedPortWords> words;
  for (const UnlistedTty& tty : ttys) {
    UnlistedPortWords& said = words.emplace_back();
    said.line = tty.name + ": ";
    if (tty.why == Unlisted::kNoHardware) {
      said.line += kNoHardware;
      continue;
    }
    said.owner = facts.OwnerName(tty.node.st_uid);
    said.group = GroupName(tty.node.st_gid, facts.Group(tty.node.st_gid));
    said.line += PermissionReason(tty.node, facts) + kPointerJoin +
                 FillText(kAccessFixPointer, {{"{name}", tty.name}});
  }
  return words;
}

std::vector<std::string> Lines(const std::vector<UnlistedTty>& ttys, ShowingFacts facts) {
  if (ttys.empty()) return {kEveryPortListed};
  std::vector<std::string> lines;
  for (UnlistedPortWords& said : Word(ttys, std::move(facts))) {
    lines.push_back(std::move(said.line));
  }
  return lines;
}

}  // namespace

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots) {
  return Lines(FindUnlistedTtys(roots), ShowingFacts(nullptr));
}

std::vector<std::string> ExplainUnlistedPorts(const PortRoots& roots, const GroupFacts& facts) {
  return Lines(FindUnlistedTtys(roots), ShowingFacts(&facts));
}

std::vector<UnlistedPortWords> WordUnlistedTtys(const std::vector<UnlistedTty>& ttys,
                                                const GroupFacts* facts) {
  return Word(ttys, ShowingFacts(facts));
}

}  // namespace plovik
