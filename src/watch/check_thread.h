#pragma once

#include <chrono>

#include "ports/port_paths.h"
#include "toolkit/thread.h"
#include "watch/clock.h"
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

/// The watcher's body. Watches the directory `roots.dev` through inotify (IN_CREATE,
/// IN_DELETE, IN_ATTRIB): waits for the descriptor to become readable (no timeout), reads
/// up to kReadBufferSize bytes and queues every whole record (see `QueueEventRecords`)
/// that a `TPortNameFilter` over `roots.ttyClass` lets through, for as long as the wait
/// works; returns when the wait fails for any reason but an interruption by a signal
/// (which is retried). When no inotify instance or no watch can be had, it polls the
/// directory every `pollPeriod` instead (see `TDirectoryPoller`), through the same filter,
/// and never returns. Descriptors are closed however this returns, by an exception too.
void WatchDirectory(const PortRoots& roots, TEventRing& ring, ClockFn clock = MilliClock,
                    std::chrono::milliseconds pollPeriod = kPollPeriod);

}  // namespace plovik
