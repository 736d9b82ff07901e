#pragma once

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "os/unique_fd.h"
#include "support/fake_tty_tree.h"

namespace plovik::testing {

/// Counts the opens of the files at some paths (links followed), as inotify reports them.
class OpenWatch {
 public:
  explicit OpenWatch(const std::vector<std::string>& paths)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    Check(fd_.Valid(), "inotify_init1");
    for (const std::string& path : paths) {
      Check(::inotify_add_watch(fd_.Get(), path.c_str(), IN_OPEN) >= 0, "watch " + path);
    }
  }

  /// The opens reported since the last call. The kernel queues the event within the open
  /// call itself, so every open made before this call is counted.
  int Opens() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd_.Get(), buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) != 0) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    Check(got < 0 && errno == EAGAIN, "read inotify events");
    return opens;
  }

 private:
  UniqueFd fd_;
};

}  // namespace plovik::testing
