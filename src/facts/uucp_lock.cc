#include "facts/uucp_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "facts/fact_paths.h"
#include "facts/process_facts.h"
#include "os/small_file.h"
#include "os/unique_fd.h"

namespace plovik {
namespace {

// A lock file is 11 bytes; anything much longer is not one.
constexpr std::size_t kLockFileLimit = 64;
constexpr std::size_t kBinaryLockSize = sizeof(int32_t);

bool IsLockBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<pid_t> ParseAsciiPid(std::string_view content) {
  while (!content.empty() && IsLockBlank(content.front())) content.remove_prefix(1);
  while (!content.empty() && IsLockBlank(content.back())) content.remove_suffix(1);
  return ParsePid(std::string(content));
}

/// The content of the regular file `path`, up to kLockFileLimit bytes; nullopt for anything
/// that is not a regular file or cannot be read.
std::optional<std::string> ReadLockFile(const std::string& path) {
  // Checked before the open, and the open follows no link: a terminal's node put here by
  // someone must not be opened, since that would raise its DTR line.
  struct stat st = {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.Valid()) return std::nullopt;
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ReadUpTo(fd.Get(), kLockFileLimit);
}

}  // namespace

std::optional<pid_t> ParseLockPid(std::string_view content) {
  if (std::optional<pid_t> pid = ParseAsciiPid(content)) return pid;
  if (content.size() != kBinaryLockSize) return std::nullopt;
  int32_t value = 0;
  std::memcpy(&value, content.data(), sizeof value);
  if (value < 1) return std::nullopt;
  return static_cast<pid_t>(value);
}

std::vector<pid_t> LockFilePids(const std::vector<std::string>& names,
                                const std::vector<std::string>& lockDirs) {
  std::vector<pid_t> pids;
  for (const std::string& dir : lockDirs) {
    for (const std::string& name : names) {
      const std::optional<std::string> content = ReadLockFile(dir + kUucpLockPrefix + name);
      if (!content) continue;
      const std::optional<pid_t> pid = ParseLockPid(*content);
      // /var/lock and /run/lock are most often one folder: its locks are found twice.
      if (pid && std::find(pids.begin(), pids.end(), *pid) == pids.end()) pids.push_back(*pid);
    }
  }
  return pids;
}

}  // namespace plovik
