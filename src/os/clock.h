#pragma once

#include <cstdint>

namespace plovik {

/// Milliseconds of CLOCK_MONOTONIC (seconds * 1000 + nanoseconds / 1e6, truncated); the
/// wall clock in the same unit if the monotonic clock cannot be read.
int64_t MilliClock();

/// A source of millisecond readings; tests inject their own.
using ClockFn = int64_t (*)();

}  // namespace plovik
