#include "os/paths.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "os/unique_fd.h"

namespace plovik {

std::optional<std::string> LinkTargetName(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  std::string name = BaseName(std::string(target, static_cast<std::size_t>(length)));
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  // The kernel resolves the whole path in one open, and names what it opened through
  // /proc/self/fd; realpath() instead reads every component as a link, which in sysfs's deep
  // trees costs a dozen system calls more. It remains the way when /proc is not there.
  UniqueFd fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!fd.Valid()) return std::nullopt;
  char resolved[PATH_MAX];
  const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
  const ssize_t length = ::readlink(self.c_str(), resolved, sizeof resolved);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof resolved && resolved[0] == '/') {
    return std::string(resolved, static_cast<std::size_t>(length));
  }
  std::unique_ptr<char, decltype(&::free)> spelled(::realpath(path.c_str(), nullptr), &::free);
  if (!spelled) return std::nullopt;
  return std::string(spelled.get());
}

bool IsDirectory(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace plovik
