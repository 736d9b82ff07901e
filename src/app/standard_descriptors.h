#pragma once

namespace plovik {

/// Where a closed standard input or error is pointed.
inline constexpr const char* kNullDevice = "/dev/null";

/// How the standard descriptors stood when the program started.
enum class StandardDescriptors {
  kReady,          ///< 0, 1 and 2 are open (some perhaps just opened on the null device)
  kNoOutput,       ///< descriptor 1 is not open; nothing was opened
  kCannotOpenNull  ///< descriptor 0 or 2 was not open and the null device could not fill it
};

/// Run first in `main`, before anything opens a descriptor. A closed descriptor 0 or 2 is
/// opened on `nullDevice`, so that no later descriptor (the X connection, the inotify
/// instance) can take its number and receive what was meant for standard input or error.
/// A closed descriptor 1 is not filled: the caller is to fail, since the banner and
/// anything written at exit would otherwise land in whatever took its number.
StandardDescriptors SecureStandardDescriptors(const char* nullDevice = kNullDevice);

}  // namespace plovik
