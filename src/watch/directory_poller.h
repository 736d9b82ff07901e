#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "os/clock.h"
#include "os/unique_dir.h"
#include "watch/event_ring.h"
#include "watch/port_name_filter.h"

namespace plovik {

/// Watches a directory without inotify: each `Pass` lists it, examines every entry with
/// lstat and compares name, inode, mode and owner with the previous pass, queuing what
/// changed as the kernel would have reported it. A new name is a creation (IN_CREATE), a
/// name gone a deletion (IN_DELETE), a new mode, owner or group an attribute change
/// (IN_ATTRIB), and an entry replaced by another file under the same name a deletion
/// followed by a creation; IN_ISDIR stands beside the bit for a directory. The directory
/// stays open between passes, so a pass opens nothing.
class TDirectoryPoller {
 public:
  /// Opens `path`; a directory that cannot be opened now is tried again by each pass.
  explicit TDirectoryPoller(std::string path);

  /// Reads the directory once and queues the changes since the previous good pass through
  /// `QueueEvent` (blocking while the ring is full), names in byte order. The first pass
  /// that reads the directory only records it. A pass that cannot open or read the whole
  /// directory queues nothing and keeps the previous record, so a failure never reads as
  /// every entry gone. Returns whether the directory was read.
  bool Pass(TEventRing& ring, ClockFn clock, TPortNameFilter* filter = nullptr);

 private:
  struct EntryState {
    ino_t inode;
    mode_t mode;
    uid_t uid;
    gid_t gid;
  };
  using Listing = std::vector<std::pair<std::string, EntryState>>;

  bool Read(Listing& into);

  std::string path_;
  UniqueDir dir_;
  bool recorded_ = false;
  Listing previous_;
  Listing current_;
};

}  // namespace plovik
