#include "watch/directory_poller.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "watch/record_walk.h"
#include "watch/watch_constants.h"

namespace plovik {
namespace {

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

uint32_t DirBit(mode_t mode) { return S_ISDIR(mode) ? kInIsDir : 0; }

}  // namespace

TDirectoryPoller::TDirectoryPoller(std::string path)
    : path_(std::move(path)), dir_(::opendir(path_.c_str())) {}

bool TDirectoryPoller::Read(Listing& into) {
  into.clear();
  if (!dir_.Valid()) dir_ = UniqueDir(::opendir(path_.c_str()));
  if (!dir_.Valid()) return false;
  // Going back to the start makes the next readdir read the directory afresh.
  ::rewinddir(dir_.Get());
  const int dirFd = ::dirfd(dir_.Get());
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir_.Get());
    if (entry == nullptr) {
      if (errno == 0) break;
      return false;  // a listing cut short would read as entries deleted
    }
    if (IsDotOrDotDot(entry->d_name)) continue;
    struct stat st {};
    // An entry removed between readdir and lstat is simply gone by now.
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    into.emplace_back(entry->d_name, EntryState{st.st_ino, st.st_mode, st.st_uid, st.st_gid});
  }
  std::sort(into.begin(), into.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool TDirectoryPoller::Pass(TEventRing& ring, ClockFn clock, TPortNameFilter* filter) {
  if (!Read(current_)) return false;
  if (!recorded_) {
    recorded_ = true;
    std::swap(previous_, current_);
    return true;
  }

  auto before = previous_.begin();
  auto now = current_.begin();
  while (before != previous_.end() || now != current_.end()) {
    if (now == current_.end() || (before != previous_.end() && before->first < now->first)) {
      QueueEvent(before->first, kInDelete | DirBit(before->second.mode), ring, clock, filter);
      ++before;
    } else if (before == previous_.end() || now->first < before->first) {
      QueueEvent(now->first, kInCreate | DirBit(now->second.mode), ring, clock, filter);
      ++now;
    } else {
      const EntryState& was = before->second;
      const EntryState& is = now->second;
      if (was.inode != is.inode) {
        QueueEvent(before->first, kInDelete | DirBit(was.mode), ring, clock, filter);
        QueueEvent(now->first, kInCreate | DirBit(is.mode), ring, clock, filter);
      } else if (was.mode != is.mode || was.uid != is.uid || was.gid != is.gid) {
        QueueEvent(now->first, kInAttrib | DirBit(is.mode), ring, clock, filter);
      }
      ++before;
      ++now;
    }
  }
  std::swap(previous_, current_);
  return true;
}

}  // namespace plovik
