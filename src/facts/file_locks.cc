#include "facts/file_locks.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "os/small_file.h"
#include "os/unique_fd.h"

namespace plovik {
namespace {

// The kernel makes /proc/locks as it is read; it is read in pieces of this size, and no
// further than the limit (tens of thousands of locks).
constexpr std::size_t kLocksChunk = 16 * 1024;
constexpr std::size_t kLocksLimit = 4 * 1024 * 1024;
constexpr const char* kLocksFile = "locks";

constexpr std::string_view kWaitingMark = "->";
constexpr std::string_view kToEndOfFile = "EOF";
// ID, KIND, MODE, ACCESS, PID, FILE, START, END.
constexpr std::size_t kFields = 8;

bool IsFieldBlank(char c) { return c == ' ' || c == '\t'; }

/// The fields of `line` split at runs of blanks; at most kFields + 2, so that a line with
/// too many fields shows as one.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (fields.size() < kFields + 2) {
    while (at < line.size() && IsFieldBlank(line[at])) ++at;
    if (at == line.size()) break;
    std::size_t end = at;
    while (end < line.size() && !IsFieldBlank(line[end])) ++end;
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, int base = 10) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

template <typename Enum, std::size_t N>
std::optional<Enum> Lookup(const std::array<std::pair<std::string_view, Enum>, N>& table,
                           std::string_view word) {
  for (const auto& [spelling, value] : table) {
    if (spelling == word) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, LockKind>, 7> kKinds = {{
    {"FLOCK", LockKind::kFlock},
    {"POSIX", LockKind::kPosix},
    {"OFDLCK", LockKind::kOfd},
    {"ACCESS", LockKind::kAccess},
    {"LEASE", LockKind::kLease},
    {"DELEG", LockKind::kDelegation},
    {"UNKNOWN", LockKind::kUnknown},
}};
constexpr std::array<std::pair<std::string_view, LockMode>, 8> kModes = {{
    {"ADVISORY", LockMode::kAdvisory},
    {"MANDATORY", LockMode::kMandatory},
    {"MSNFS", LockMode::kShared},
    {"ACTIVE", LockMode::kActive},
    {"BREAKING", LockMode::kBreaking},
    {"BREAKER", LockMode::kBreaker},
    {"UNKNOWN", LockMode::kUnknown},
    {"*NOINODE*", LockMode::kUnknown},
}};
constexpr std::array<std::pair<std::string_view, LockAccess>, 5> kAccesses = {{
    {"READ", LockAccess::kRead},
    {"WRITE", LockAccess::kWrite},
    {"RW", LockAccess::kReadWrite},
    {"UNLCK", LockAccess::kNone},
    {"NONE", LockAccess::kNone},
}};

/// "MAJOR:MINOR:INODE", the first two in hex, into `lock`; false for anything else.
bool ParseFile(std::string_view text, FileLock& lock) {
  const std::size_t first = text.find(':');
  const std::size_t second = text.find(':', first == std::string_view::npos ? 0 : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  const std::optional<unsigned> major = ParseNumber<unsigned>(text.substr(0, first), 16);
  const std::optional<unsigned> minor =
      ParseNumber<unsigned>(text.substr(first + 1, second - first - 1), 16);
  const std::optional<uint64_t> inode = ParseNumber<uint64_t>(text.substr(second + 1));
  if (!major || !minor || !inode) return false;
  lock.major = *major;
  lock.minor = *minor;
  lock.inode = *inode;
  return true;
}

}  // namespace

std::optional<FileLock> ParseLockLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::vector<std::string_view> fields = Fields(line);
  FileLock lock;
  // A waiting request is printed below the lock it waits for, under the same ID.
  if (fields.size() > 1 && fields[1] == kWaitingMark) {
    lock.waiting = true;
    fields.erase(fields.begin() + 1);
  }
  if (fields.size() != kFields) return std::nullopt;
  const std::string_view id = fields[0];
  if (id.size() < 2 || id.back() != ':' || !ParseNumber<uint64_t>(id.substr(0, id.size() - 1))) {
    return std::nullopt;
  }
  const std::optional<LockKind> kind = Lookup(kKinds, fields[1]);
  const std::optional<LockMode> mode = Lookup(kModes, fields[2]);
  const std::optional<LockAccess> access = Lookup(kAccesses, fields[3]);
  const std::optional<int64_t> pid = ParseNumber<int64_t>(fields[4]);
  const std::optional<uint64_t> start = ParseNumber<uint64_t>(fields[6]);
  if (!kind || !mode || !access || !pid || !start) return std::nullopt;
  if (*pid < kNoLockPid || *pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  if (!ParseFile(fields[5], lock)) return std::nullopt;
  lock.kind = *kind;
  lock.mode = *mode;
  lock.access = *access;
  lock.pid = static_cast<pid_t>(*pid);
  lock.start = *start;
  if (fields[7] != kToEndOfFile) {
    lock.end = ParseNumber<uint64_t>(fields[7]);
    if (!lock.end) return std::nullopt;
  }
  return lock;
}

std::vector<FileLock> ParseLocks(std::string_view text) {
  std::vector<FileLock> locks;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (std::optional<FileLock> lock = ParseLockLine(text.substr(0, end))) {
      locks.push_back(*lock);
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return locks;
}

std::optional<std::vector<FileLock>> ReadFileLocks(const std::string& procRoot) {
  UniqueFd fd(::open((procRoot + kLocksFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return std::nullopt;
  // Most systems hold a few dozen locks: read a piece at a time rather than set aside the
  // most there could be.
  std::string text;
  for (;;) {
    const std::optional<std::string> piece = ReadUpTo(fd.Get(), kLocksChunk);
    if (!piece) return std::nullopt;
    text += *piece;
    if (piece->size() < kLocksChunk || text.size() >= kLocksLimit) break;
  }
  // A table cut at the limit may end inside a line, which then does not parse.
  return ParseLocks(text);
}

std::vector<pid_t> LockHolders(const std::vector<FileLock>& locks, const struct stat& node) {
  std::vector<pid_t> pids;
  for (const FileLock& lock : locks) {
    if (lock.waiting || lock.inode != node.st_ino || lock.major != ::major(node.st_dev) ||
        lock.minor != ::minor(node.st_dev)) {
      continue;
    }
    pids.push_back(lock.pid);
  }
  std::sort(pids.begin(), pids.end());
  pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
  return pids;
}

}  // namespace plovik
