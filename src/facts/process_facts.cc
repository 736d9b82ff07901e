#include "facts/process_facts.h"

#include <errno.h>
#include <signal.h>

#include <limits>

#include "facts/sysfs_attributes.h"

namespace plovik {

bool IsProcessAlive(pid_t pid, const std::string& procRoot) {
  if (pid < 1) return false;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // kill() also reaches a zombie, which holds nothing any more. Its state follows the
  // command name in parentheses, which may itself hold ") ", so the last one counts.
  const std::optional<std::string> stat = ReadAttribute(procRoot + std::to_string(pid) + "/stat");
  if (!stat) return true;  // hidden (hidepid) or a fake tree without it: kill() decides
  const std::size_t close = stat->rfind(')');
  if (close == std::string::npos || close + 2 >= stat->size()) return true;
  const char state = (*stat)[close + 2];
  return state != 'Z' && state != 'X';
}

std::optional<pid_t> ParsePid(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(value);
}

}  // namespace plovik
