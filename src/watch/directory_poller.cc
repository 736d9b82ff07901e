/*
 * Lists a directory with lstat data and compares each listing with the previous good one, queuing
 * inotify-style events for what changed. `Read` fills a listing sorted by name. `Pass` walks the
 * previous and current listings together in one merge, then keeps the current listing as the
 * record for the next pass.
 */
#include "watch/directory_poller.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "os/directory_walk.h"
#include "watch/record_walk.h"
#include "watch/watch_constants.h"

namespace plovik {
namespace {

// Adds IN_ISDIR for a directory entry, as the kernel would.
uint32_t DirBit(mode_t mode) { return S_ISDIR(mode) ? kInIsDir : 0; }

}  // namespace

TDirectoryPoller::TDirectoryPoller(std::string path)
    : path_(std::move(path)), dir_(::opendir(path_.c_str())) {}

bool TDirectoryPoller::Read(Listing& into) {
  into.clear();
  // A stream that failed to open earlier is opened again on each read.
  if (!dir_.Valid()) dir_ = UniqueDir(::opendir(path_.c_str()));
  if (!dir_.Valid()) return false;
  // Each walk rewinds the stream, so it reads the directory afresh. A listing cut short
  // would read as entries deleted.
  const WalkEnd end = WalkDirectory(dir_.Get(), [&into](int dirFd, const dirent& entry) {
    struct stat st = {};
    // An entry removed between readdir and lstat is simply gone by now.
    if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    into.emplace_back(entry.d_name, EntryState{st.st_ino, st.st_mode, st.st_uid, st.st_gid});
  });
  if (end != WalkEnd::kComplete) return false;
  // Sorting by name lets `Pass` compare both listings in a single forward walk.
  std::sort(into.begin(), into.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool TDirectoryPoller::Pass(TEventRing& ring, ClockFn clock, TPortNameFilter* filter) {
  if (!Read(current_)) return false;
  if (!recorded_) {
    recorded_ = true;
    // The first listing becomes the record; `current_` is cleared by the next `Read`.
    std::swap(previous_, current_);
    return true;
  }

  auto before = previous_.begin();
  auto now = current_.begin();
  while (before != previous_.end() || now != current_.end()) {
    // A name found only in the previous listing, because it sorts first or the current listing is
    // used up, was deleted.
    if (now == current_.end() || (before != previous_.end() && before->first < now->first)) {
      QueueEvent(before->first, kInDelete | DirBit(before->second.mode), ring, clock, filter);
      ++before;
    } else if (before == previous_.end() || now->first < before->first) {
      QueueEvent(now->first, kInCreate | DirBit(now->second.mode), ring, clock, filter);
      ++now;
    } else {
      const EntryState& was = before->second;
      const EntryState& is = now->second;
      // The same name on a different inode means the file was replaced.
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
