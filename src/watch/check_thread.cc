#include "watch/check_thread.h"

#include <sys/inotify.h>
#include <sys/select.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <span>

#include "os/unique_fd.h"
#include "ports/port_paths.h"
#include "watch/record_walk.h"

namespace plovik {

void TCheckThread::Execute() {
  try {
    // inotify resolves "/dev/" to the same directory as "/dev": one watch, the same events.
    WatchDirectory(kDevRoot, EventRing);
  } catch (...) {
    // Nothing can be reported from the watcher; it ends (the descriptor was closed while
    // unwinding) and the list keeps changing through rescans.
  }
}

void WatchDirectory(const std::string& path, TEventRing& ring, ClockFn clock) {
  UniqueFd inotify(inotify_init());
  // No instance, or one that a descriptor set cannot hold: there is nothing to wait on.
  if (!inotify.Valid() || inotify.Get() >= FD_SETSIZE) return;

  // The result is not needed: when the watch cannot be added the descriptor simply never
  // becomes readable, and the watcher waits for the rest of the run.
  inotify_add_watch(inotify.Get(), path.c_str(), kWatchMask);

  for (;;) {
    // Set up afresh for every wait, so it never depends on what an earlier select left in it.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(inotify.Get(), &readable);
    const int ready = select(inotify.Get() + 1, &readable, nullptr, nullptr, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;  // a signal landed on this thread: wait again
      return;
    }

    std::array<std::byte, kReadBufferSize> buffer;
    const ssize_t n = read(inotify.Get(), buffer.data(), buffer.size());
    if (n <= 0) continue;  // a failed read yields no events
    QueueEventRecords(std::span(buffer.data(), static_cast<std::size_t>(n)), ring, clock);
  }
}

}  // namespace plovik
