/*
 * Reads a millisecond clock, preferring the monotonic one so that intervals do not jump when the
 * wall clock is set.
 */
#include "os/clock.h"

#include <sys/time.h>
#include <time.h>

namespace plovik {

int64_t MilliClock() {
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) {
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

}  // namespace plovik
