#include "os/directory_walk.h"

#include <cerrno>

#include "os/unique_dir.h"

namespace plovik {
namespace {

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

WalkEnd WalkDirectory(DIR* stream, const EntryVisitor& visit) {
  if (stream == nullptr) return WalkEnd::kCannotOpen;
  ::rewinddir(stream);
  const int dirFd = ::dirfd(stream);
  for (;;) {
    // readdir() gives nullptr both at the end and on an error; only errno tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) return errno == 0 ? WalkEnd::kComplete : WalkEnd::kCutShort;
    if (IsDotOrDotDot(entry->d_name)) continue;
    visit(dirFd, *entry);
  }
}

WalkEnd WalkDirectory(const std::string& path, const EntryVisitor& visit) {
  UniqueDir dir(::opendir(path.c_str()));
  if (!dir.Valid()) return WalkEnd::kCannotOpen;
  return WalkDirectory(dir.Get(), visit);
}

}  // namespace plovik
