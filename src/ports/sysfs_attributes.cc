#include "ports/sysfs_attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "os/unique_fd.h"

namespace plovik {
namespace {

// sysfs never hands out more than one page per attribute.
constexpr std::size_t kAttributeLimit = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<std::string> ReadAttribute(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) return std::nullopt;
  std::string text(kAttributeLimit, '\0');
  std::size_t used = 0;
  while (used < text.size()) {
    const ssize_t got = ::read(fd.Get(), text.data() + used, text.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      // A directory or an attribute the driver refuses to show: treated as missing.
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  text.resize(used);
  // An attribute is one line; a NUL cannot travel in a displayed text.
  const std::size_t end = text.find_first_of(std::string_view("\n\0", 2));
  if (end != std::string::npos) text.resize(end);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> ReadUsbId(const std::string& path) {
  const std::optional<std::string> text = ReadAttribute(path);
  if (!text || text->size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : *text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "%04x", value);
  return std::string(hex);
}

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
  struct stat st {};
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
