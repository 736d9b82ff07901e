#include "watch/check_thread.h"

#include <sys/inotify.h>
#include <sys/select.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <span>
#include <thread>

#include "os/unique_fd.h"
#include "watch/directory_poller.h"
#include "watch/port_name_filter.h"
#include "watch/record_walk.h"

namespace plovik {
namespace {

/// Waits for the watch descriptor and queues what each read brings, ringing the ring's
/// doorbell once per read that queued something. Returns when the descriptor has failed for
/// good: select fails, or a read fails with anything but an interruption or "nothing yet",
/// or reads end of file (an inotify descriptor never does; something else would spin).
void WaitAndQueue(const UniqueFd& inotify, TEventRing& ring, ClockFn clock,
                  TPortNameFilter& filter) {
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
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;  // nothing taken; wait again
    if (n <= 0) return;
    QueueEventRecords(std::span(buffer.data(), static_cast<std::size_t>(n)), ring, clock, &filter);
    ring.WakeConsumer();
  }
}

/// Compares the directory with itself every `period`, without end, waking the consumer
/// after each pass that queued something.
[[noreturn]] void PollForever(TDirectoryPoller& poller, TEventRing& ring, ClockFn clock,
                              TPortNameFilter& filter, std::chrono::milliseconds period) {
  for (;;) {
    poller.Pass(ring, clock, &filter);
    ring.WakeConsumer();
    std::this_thread::sleep_for(period);
  }
}

}  // namespace

UniqueFd WatchWithInotify(const std::string& path) {
  UniqueFd inotify(inotify_init1(IN_CLOEXEC));
  if (!inotify.Valid() || inotify.Get() >= FD_SETSIZE) return {};
  if (inotify_add_watch(inotify.Get(), path.c_str(), kWatchMask) < 0) return {};
  return inotify;
}

void TCheckThread::Execute() {
  try {
    WatchDirectory(PortRoots{}, EventRing);
  } catch (...) {
    // Nothing can be reported from the watcher; it ends (its descriptors were closed while
    // unwinding) and the list keeps changing through rescans.
  }
}

void WatchDirectory(const PortRoots& roots, TEventRing& ring, ClockFn clock,
                    std::chrono::milliseconds pollPeriod, WatchOpener openWatch) {
  // The class directory is read, and the watched one opened for the fallback, before
  // inotify is asked: when the process has run out of descriptors inotify_init fails, and
  // opening anything afterwards would fail too.
  TPortNameFilter filter(roots.ttyClass);
  std::optional<TDirectoryPoller> poller(std::in_place, roots.dev);
  if (UniqueFd inotify = openWatch(roots.dev); inotify.Valid()) {
    poller.reset();
    WaitAndQueue(inotify, ring, clock, filter);
    // The watch has failed for good. Go on by polling, so the list does not silently stop
    // being live. What changed between the last good read and the first listing is not
    // known, so after that listing the list is rebuilt, as after a kernel queue overflow.
    inotify.Reset();
    poller.emplace(roots.dev);
    poller->Pass(ring, clock, &filter);
    QueueEvent({}, kInQOverflow, ring, clock, &filter);
    ring.WakeConsumer();
    std::this_thread::sleep_for(pollPeriod);
  }

  // No inotify instance (the per-user limit is easily used up on a desktop) or no watch:
  // compare the directory with itself once a period instead, so the list stays live.
  PollForever(*poller, ring, clock, filter, pollPeriod);
}

}  // namespace plovik
