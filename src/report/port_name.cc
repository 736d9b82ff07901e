#include "report/port_name.h"

#include <sys/stat.h>

#include <cstring>

namespace plovik {
namespace {

/// True when `a` and `b` are the same file. stat() follows links without opening anything,
/// so no device node's driver is reached.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<std::string> ResolvePortName(const std::string& given,
                                           const std::vector<std::string>& ports,
                                           const PortRoots& roots) {
  if (given.empty()) return std::nullopt;
  std::string path;
  if (given.starts_with(kDevRoot)) {
    path = roots.dev + given.substr(std::strlen(kDevRoot));
  } else if (given.front() == '/') {
    path = given;
  } else {
    path = roots.dev + given;
  }
  // A node is matched by what it is, not by how a path spells it: a link may point at the
  // node by any route.
  struct stat node = {};
  if (::stat(path.c_str(), &node) != 0) return std::nullopt;
  for (const std::string& port : ports) {
    struct stat candidate = {};
    if (::stat((roots.dev + port).c_str(), &candidate) == 0 && SameFile(node, candidate)) {
      return port;
    }
  }
  return std::nullopt;
}

}  // namespace plovik
