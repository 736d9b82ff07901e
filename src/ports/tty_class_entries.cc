#include "ports/tty_class_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "os/unique_dir.h"

namespace plovik {
namespace {

bool IsHiddenName(const char* name) { return name[0] == '.' && name[1] != '\0' && name[1] != '.'; }

bool IsSpecialFile(mode_t mode) {
  return S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode) || S_ISFIFO(mode);
}

}  // namespace

std::vector<std::string> ListTtyClassEntries(const std::string& classRoot) {
  std::vector<std::string> names;
  UniqueDir dir(::opendir(classRoot.c_str()));
  // An unreadable or missing directory simply has no ports in it.
  if (!dir.Valid()) return names;

  const int dirFd = ::dirfd(dir.Get());
  // readdir() gives nullptr both at the end and on a read error; either ends the walk with
  // what was read so far.
  while (const dirent* entry = ::readdir(dir.Get())) {
    const char* name = entry->d_name;
    if (IsHiddenName(name)) continue;
    // The class directory is a directory of symbolic links; follow them. Examining relative
    // to the open directory is the same as stat(classRoot + name).
    struct stat st {};
    if (::fstatat(dirFd, name, &st, 0) != 0) continue;
    if (IsSpecialFile(st.st_mode)) continue;
    names.emplace_back(name);
  }
  return names;
}

}  // namespace plovik
