/*
 * Collects facts about the real user and groups for CurrentGroupFacts: the user name and primary
 * group, this process's group ids, and look-up functions for group and user records. Both look-ups
 * call the reentrant *_r routines and grow the scratch buffer while they report ERANGE.
 */
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "ports/unlisted_ports.h"

namespace plovik {
namespace {

// The *_r look-ups want a caller's buffer; ERANGE asks for a bigger one.
constexpr std::size_t kFirstBuffer = 1024;
constexpr std::size_t kLargestBuffer = 1 << 20;

std::optional<GroupRecord> LookUpGroup(gid_t gid) {
  // Sizes run 1024, 4096, 16384, 65536, 262144 and 1048576 bytes; a record that still does not fit
  // gives nullopt.
  for (std::size_t size = kFirstBuffer; size <= kLargestBuffer; size *= 4) {
    std::vector<char> buffer(size);
    struct group entry {};
    struct group* found = nullptr;
    const int error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) continue;
    // An unknown id gives found == nullptr with error 0; that and every other error both give
    // nullopt.
    if (error != 0 || found == nullptr) return std::nullopt;
    GroupRecord record{entry.gr_name, {}};
    // The member strings live in buffer, so each is copied into record before buffer is freed.
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
      record.members.emplace_back(*member);
    }
    return record;
  }
  return std::nullopt;
}

struct UserRecord {
  std::string name;
  gid_t group;
};

std::optional<UserRecord> LookUpUser(uid_t uid) {
  for (std::size_t size = kFirstBuffer; size <= kLargestBuffer; size *= 4) {
    std::vector<char> buffer(size);
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) continue;
    if (error != 0 || found == nullptr) return std::nullopt;
    return UserRecord{entry.pw_name, entry.pw_gid};
  }
  return std::nullopt;
}

std::vector<gid_t> ProcessGroups() {
  // The real group id comes first; the supplementary list may hold it too.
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
