#pragma once

#include <cstdio>

namespace plovik {

/// The three lines written at start.
inline constexpr const char* kBannerLines[] = {
    "Plovik Utility",
    "Copyright (c) 2025 the Plovik developers",
    "build: 9-jan-2025",
};

/// Writes the banner to `out`, one line at a time. On a terminal each line is flushed
/// before the next; into a file or pipe the lines stay buffered until the end. Returns
/// false as soon as the check after a line finds a write error (errno tells which).
bool WriteBanner(std::FILE* out);

/// Writes out whatever is still buffered in `out`; false if that fails.
bool FinishOutput(std::FILE* out);

}  // namespace plovik
