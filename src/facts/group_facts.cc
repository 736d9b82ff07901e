#include "facts/group_facts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace plovik {
namespace {

// The *_r look-ups want a caller's buffer; ERANGE asks for a bigger one.
constexpr std::size_t kFirstBuffer = 1024;
constexpr std::size_t kLargestBuffer = 1 << 20;

/// Calls `lookUp(entry, buffer, size, &found)` (one of the *_r database look-ups) with a
/// growing buffer while it answers ERANGE, and hands the entry found to `take`.
template <typename Entry, typename LookUp, typename Take>
auto LookUpEntry(LookUp lookUp, Take take) -> decltype(take(std::declval<const Entry&>())) {
  for (std::size_t size = kFirstBuffer; size <= kLargestBuffer; size *= 4) {
    std::vector<char> buffer(size);
    Entry entry{};
    Entry* found = nullptr;
    const int error = lookUp(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) continue;
    if (error != 0 || found == nullptr) return std::nullopt;
    return take(entry);
  }
  return std::nullopt;
}

std::optional<GroupRecord> LookUpGroup(gid_t gid) {
  return LookUpEntry<struct group>(
      [gid](struct group* entry, char* buffer, std::size_t size, struct group** found) {
        return ::getgrgid_r(gid, entry, buffer, size, found);
      },
      [](const struct group& entry) -> std::optional<GroupRecord> {
        GroupRecord record{entry.gr_name, {}};
        for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
          record.members.emplace_back(*member);
        }
        return record;
      });
}

struct UserRecord {
  std::string name;
  gid_t group;
};

std::optional<UserRecord> LookUpUser(uid_t uid) {
  return LookUpEntry<struct passwd>(
      [uid](struct passwd* entry, char* buffer, std::size_t size, struct passwd** found) {
        return ::getpwuid_r(uid, entry, buffer, size, found);
      },
      [](const struct passwd& entry) -> std::optional<UserRecord> {
        return UserRecord{entry.pw_name, entry.pw_gid};
      });
}

std::vector<gid_t> ProcessGroups() {
  std::vector<gid_t> groups{::getgid()};
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> supplementary(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, supplementary.data());
    if (got > 0) groups.insert(groups.end(), supplementary.begin(), supplementary.begin() + got);
  }
  return groups;
}

}  // namespace

GroupFacts CurrentGroupFacts() {
  GroupFacts facts;
  // access() judges by the real user, so the advice is for the real user too.
  if (const std::optional<UserRecord> user = LookUpUser(::getuid())) {
    facts.userName = user->name;
    facts.primaryGroup = user->group;
  } else {
    facts.userName = "$USER";
  }
  facts.processGroups = ProcessGroups();
  facts.groupById = LookUpGroup;
  facts.userById = [](uid_t uid) -> std::optional<std::string> {
    if (std::optional<UserRecord> user = LookUpUser(uid)) return user->name;
    return std::nullopt;
  };
  return facts;
}

}  // namespace plovik
