#include "watch/check_thread.h"

#include <sys/inotify.h>
#include <sys/select.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <thread>

#include "os/unique_fd.h"
#include "watch/directory_poller.h"
#include "watch/port_name_filter.h"
#include "watch/record_walk.h"

namespace plovik {
namespace {

/// How the inotify loop ended.
enum class WatchEnd { kStopped, kFailed };

long long PeriodMs(const WatchContext& context) {
  return static_cast<long long>(context.pollPeriod.count());
}

void SayWatchEnded(const WatchContext& context, const std::string& dir, const char* reason) {
  std::fprintf(context.err, kWatchEndedLine, dir.c_str(), reason, PeriodMs(context));
  std::fflush(context.err);
}

/// "call: the system's text for `error`", for the line saying why the watch ended.
void SayCallFailed(const WatchContext& context, const std::string& dir, const char* call,
                   int error) {
  std::array<char, 96> text{};
  // The GNU strerror_r: thread-safe, and it returns the text, which may not be in `text`.
  const char* message = strerror_r(error, text.data(), text.size());
  std::array<char, 160> reason{};
  std::snprintf(reason.data(), reason.size(), "%s: %s", call, message);
  SayWatchEnded(context, dir, reason.data());
}

/// Waits for the watch descriptor and queues what each read brings, ringing the ring's
/// doorbell once per read. Returns once a stop is requested (looked at after every wake),
/// or, after saying why, when the descriptor has failed for good: select fails, or a read
/// fails with anything but an interruption or "nothing yet", or reads end of file (an
/// inotify descriptor never does; something else would spin).
WatchEnd WaitAndQueue(const UniqueFd& inotify, TEventRing& ring, const WatchContext& context,
                      const std::string& dir, TPortNameFilter& filter) {
  for (;;) {
    // Set up afresh for every wait, so it never depends on what an earlier select left in it.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(inotify.Get(), &readable);
    const int ready = select(inotify.Get() + 1, &readable, nullptr, nullptr, nullptr);
    const int selectError = errno;
    if (context.stop.stop_requested()) return WatchEnd::kStopped;
    if (ready < 0) {
      if (selectError == EINTR) continue;  // a signal landed on this thread: wait again
      SayCallFailed(context, dir, "select", selectError);
      return WatchEnd::kFailed;
    }

    std::array<std::byte, kReadBufferSize> buffer;
    const ssize_t n = read(inotify.Get(), buffer.data(), buffer.size());
    const int readError = errno;
    if (n < 0 && (readError == EINTR || readError == EAGAIN)) continue;  // nothing taken
    if (n < 0) SayCallFailed(context, dir, "read", readError);
    if (n == 0) SayWatchEnded(context, dir, "read: end of file");
    if (n <= 0) return WatchEnd::kFailed;
    QueueEventRecords(std::span(buffer.data(), static_cast<std::size_t>(n)), ring, context.clock,
                      &filter);
    ring.WakeConsumer();
  }
}

/// `WaitAndQueue`, with an error raised inside it (no memory for a name, say) ending the
/// watch as a failed descriptor does.
WatchEnd WatchUntilItEnds(const UniqueFd& inotify, TEventRing& ring, const WatchContext& context,
                          const std::string& dir, TPortNameFilter& filter) {
  try {
    return WaitAndQueue(inotify, ring, context, dir, filter);
  } catch (const std::exception& e) {
    SayWatchEnded(context, dir, e.what());
  } catch (...) {
    SayWatchEnded(context, dir, "an unknown error");
  }
  return WatchEnd::kFailed;
}

/// Compares the directory with itself every period until a stop is requested, waking the
/// consumer after each pass.
void PollUntilStopped(TDirectoryPoller& poller, TEventRing& ring, const WatchContext& context,
                      TPortNameFilter& filter) {
  while (!context.stop.stop_requested()) {
    poller.Pass(ring, context.clock, &filter);
    ring.WakeConsumer();
    std::this_thread::sleep_for(context.pollPeriod);
  }
}

void WatchThenPoll(const PortRoots& roots, TEventRing& ring, const WatchContext& context) {
  // The class directory is read, and the watched one opened for the fallback, before
  // inotify is asked: when the process has run out of descriptors inotify_init fails, and
  // opening anything afterwards would fail too.
  TPortNameFilter filter(roots.ttyClass);
  std::optional<TDirectoryPoller> poller(std::in_place, roots.dev);
  if (UniqueFd inotify = context.openWatch(roots.dev); inotify.Valid()) {
    poller.reset();
    if (WatchUntilItEnds(inotify, ring, context, roots.dev, filter) == WatchEnd::kStopped) return;
    // The watch has failed for good. Go on by polling, so the list does not silently stop
    // being live. What changed between the last good read and the first listing is not
    // known, so after that listing the list is rebuilt, as after a kernel queue overflow.
    inotify.Reset();
    poller.emplace(roots.dev);
    poller->Pass(ring, context.clock, &filter);
    QueueEvent({}, kInQOverflow, ring, context.clock, &filter);
    ring.WakeConsumer();
    std::this_thread::sleep_for(context.pollPeriod);
  } else {
    // No inotify instance (the per-user limit is easily used up on a desktop) or no watch:
    // compare the directory with itself once a period instead, so the list stays live.
    std::fprintf(context.err, kCannotWatchLine, roots.dev.c_str(), PeriodMs(context));
    std::fflush(context.err);
  }
  PollUntilStopped(*poller, ring, context, filter);
}

void SayStopped(const WatchContext& context, const char* reason) {
  std::fprintf(context.err, kWatcherStoppedLine, reason);
  std::fflush(context.err);
}

}  // namespace

UniqueFd WatchWithInotify(const std::string& path) {
  UniqueFd inotify(inotify_init1(IN_CLOEXEC));
  if (!inotify.Valid() || inotify.Get() >= FD_SETSIZE) return {};
  if (inotify_add_watch(inotify.Get(), path.c_str(), kWatchMask) < 0) return {};
  return inotify;
}

void TCheckThread::Execute() { WatchDirectory(PortRoots{}, EventRing); }

void WatchDirectory(const PortRoots& roots, TEventRing& ring, const WatchContext& context) {
  // Only an error raised while polling, or while setting up, comes this far; the watch's
  // own errors fall over to polling. Nothing is left to fall back on: the thread ends, its
  // descriptors closed while unwinding, and the list changes only through rescans.
  try {
    WatchThenPoll(roots, ring, context);
  } catch (const std::exception& e) {
    SayStopped(context, e.what());
  } catch (...) {
    SayStopped(context, "an unknown error");
  }
}

}  // namespace plovik
