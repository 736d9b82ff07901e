#pragma once

#include <chrono>
#include <cstdio>
#include <stop_token>
#include <string>

#include "os/clock.h"
#include "os/thread.h"
#include "os/unique_fd.h"
#include "ports/port_paths.h"
#include "watch/event_ring.h"
#include "watch/watch_constants.h"

namespace plovik {

/// The device watcher: watches "/dev" for entries created, deleted or changed in mode or
/// owner, and queues those that can concern a port into `EventRing`. Start it once with
/// `Start(kWorkerStackSize)`; it is never asked to stop and normally runs until the
/// process ends.
class TCheckThread : public TThread {
 protected:
  /// Runs `WatchDirectory(PortRoots{}, EventRing)`, which says on standard error whenever
  /// its watch ends and when it stops.
  void Execute() override;
};

/// An inotify descriptor (close-on-exec, blocking reads) watching `path` for kWatchMask, or
/// an invalid one when either call fails or the descriptor is too high for a descriptor set.
UniqueFd WatchWithInotify(const std::string& path);

/// Gives the descriptor to wait on for events in a directory, or an invalid one.
using WatchOpener = UniqueFd (*)(const std::string& path);

/// What the watcher's body works with besides its directory and its ring. The program
/// passes the defaults; tests replace them.
struct WatchContext {
  ClockFn clock = MilliClock;
  /// Without a working watch the directory is compared with itself this often.
  std::chrono::milliseconds pollPeriod = kPollPeriod;
  WatchOpener openWatch = WatchWithInotify;
  /// Where the watcher says, one line each time, that it cannot watch or has stopped.
  std::FILE* err = stderr;
  /// Never requested in the program, whose watcher runs until the process ends; a test
  /// stops its watcher when the test is over.
  std::stop_token stop;
};

/// The watcher's body. Watches the directory `roots.dev` through the descriptor
/// `context.openWatch` gives (inotify for IN_CREATE, IN_DELETE, IN_ATTRIB): waits for it to
/// become readable (no timeout), reads up to kReadBufferSize bytes and queues every whole
/// record (see `QueueEventRecords`) that a `TPortNameFilter` over `roots.ttyClass` lets
/// through, then wakes the consumer (`TEventRing::WakeConsumer`) once for the read. An
/// interrupted wait or read is retried. When no descriptor can be had, or once the watch
/// ends (the wait or a read fails for good, or an error is raised inside it), it says so
/// in one line on `context.err` and polls the directory every `context.pollPeriod` instead
/// (see `TDirectoryPoller`), through the same filter, waking the consumer after each pass;
/// after a watch that ended it first queues a nameless IN_Q_OVERFLOW, so the tick rebuilds
/// the list once. Returns when `context.stop` is requested, or once even polling raised an
/// error, after one line saying that the watcher stopped. Descriptors are closed then.
void WatchDirectory(const PortRoots& roots, TEventRing& ring, const WatchContext& context = {});

}  // namespace plovik
