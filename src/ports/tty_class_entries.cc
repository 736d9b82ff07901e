#include "ports/tty_class_entries.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace plovik {
namespace {

bool IsHiddenName(const char* name) { return name[0] == '.' && name[1] != '\0' && name[1] != '.'; }

bool IsSpecialFile(mode_t mode) {
  return S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode) || S_ISFIFO(mode);
}

}  // namespace

TtyClassListing ListTtyClassEntries(const std::string& classRoot) {
  TtyClassListing listing;
  listing.end = WalkDirectory(classRoot, [&listing](int dirFd, const dirent& entry) {
    const char* name = entry.d_name;
    if (IsHiddenName(name)) return;
    // The class directory is a directory of symbolic links; follow them. Examining relative
    // to the open directory is the same as stat(classRoot + name).
    struct stat st = {};
    if (::fstatat(dirFd, name, &st, 0) != 0) return;
    if (IsSpecialFile(st.st_mode)) return;
    listing.names.emplace_back(name);
  });
  return listing;
}

}  // namespace plovik
