#pragma once

#include <chrono>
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
  /// Runs `WatchDirectory(PortRoots{}, EventRing)`. An error raised inside it ends the
  /// thread quietly, with its descriptors closed.
  void Execute() override;
};

/// An inotify descriptor (close-on-exec, blocking reads) watching `path` for kWatchMask, or
/// an invalid one when either call fails or the descriptor is too high for a descriptor set.
UniqueFd WatchWithInotify(const std::string& path);

/// Gives the descriptor to wait on for events in a directory, or an invalid one.
using WatchOpener = UniqueFd (*)(const std::string& path);

/// The watcher's body. Watches the directory `roots.dev` through the descriptor `openWatch`
/// gives (inotify for IN_CREATE, IN_DELETE, IN_ATTRIB): waits for it to become readable (no
/// timeout), reads up to kReadBufferSize bytes and queues every whole record (see
/// `QueueEventRecords`) that a `TPortNameFilter` over `roots.ttyClass` lets through, then
/// wakes the consumer (`TEventRing::WakeConsumer`) once for the read. An interrupted wait
/// or read is retried. When no descriptor can be had, or once the wait or a read fails for
/// good, it polls the directory every `pollPeriod` instead (see `TDirectoryPoller`), through
/// the same filter, waking the consumer after each pass; after a failure it first queues a
/// nameless IN_Q_OVERFLOW, so the tick rebuilds the list once. It returns only by an
/// exception; descriptors are closed then too.
[[noreturn]] void WatchDirectory(const PortRoots& roots, TEventRing& ring,
                                 ClockFn clock = MilliClock,
                                 std::chrono::milliseconds pollPeriod = kPollPeriod,
                                 WatchOpener openWatch = WatchWithInotify);

}  // namespace plovik
