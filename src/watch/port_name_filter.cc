#include "watch/port_name_filter.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "ports/tty_class_entries.h"
#include "watch/watch_constants.h"

namespace plovik {

TPortNameFilter::TPortNameFilter(std::string ttyClassRoot) : classRoot_(std::move(ttyClassRoot)) {
  for (std::string& name : ListTtyClassEntries(classRoot_).names)
    remembered_.insert(std::move(name));
}

bool TPortNameFilter::Passes(std::string_view name, uint32_t mask) {
  if (name.empty() || (mask & kKernelNoticeBits) != 0) return true;
  std::string key(name);
  if (remembered_.contains(key)) return true;

  path_.assign(classRoot_).append(name);
  struct stat st = {};
  // lstat: an entry of the class directory is a link, and even a broken one may belong to
  // a port on its way in or out.
  if (::lstat(path_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return false;
  // Present, or a failure that says nothing about presence: keep the event.
  remembered_.insert(std::move(key));
  return true;
}

}  // namespace plovik
