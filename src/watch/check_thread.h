#pragma once

#include <string>

#include "toolkit/thread.h"
#include "watch/clock.h"
#include "watch/event_ring.h"
#include "watch/watch_constants.h"

namespace plovik {

/// The device watcher: watches kDevRoot ("/dev/") for entries created and deleted and
/// queues every event into `EventRing`. Start it once with `Start(kWorkerStackSize)`; it
/// is never asked to stop and normally runs until the process ends.
class TCheckThread : public TThread {
 protected:
  /// Runs `WatchDirectory(kDevRoot, EventRing)`. An error raised inside it ends the
  /// thread quietly, with the inotify descriptor closed.
  void Execute() override;
};

/// The watcher's body. Creates an inotify instance, watches `path` for IN_CREATE and
/// IN_DELETE, then waits for the descriptor to become readable (no timeout), reads up to
/// kReadBufferSize bytes and queues every whole record into `ring` (see
/// `QueueEventRecords`), for as long as the wait works. Returns at once when no inotify
/// instance can be had; returns when the wait fails for any reason but an interruption by
/// a signal (which is retried). A failed watch or a failed read queues nothing. The
/// descriptor is closed however this returns, by an exception too.
void WatchDirectory(const std::string& path, TEventRing& ring, ClockFn clock = MilliClock);

}  // namespace plovik
