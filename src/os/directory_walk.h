#pragma once

#include <dirent.h>

#include <functional>
#include <string>

namespace plovik {

/// How a walk of a directory ended. Only kComplete says the entries seen were all there
/// were: a walk cut short saw real entries, but some may be missing, and a caller that
/// rebuilds something from the listing must not read the missing ones as gone.
enum class WalkEnd {
  kComplete,    ///< every entry was read
  kCannotOpen,  ///< the directory could not be opened (missing, not a directory, refused)
  kCutShort,    ///< reading the directory failed part way
};

/// Called for each entry with the open directory's descriptor (for *at() calls relative to
/// it) and the entry as readdir gave it; the entry is valid only during the call.
using EntryVisitor = std::function<void(int dirFd, const dirent& entry)>;

/// Visits every entry of the directory `path` except "." and "..", in the order the
/// directory yields them, and says how the walk ended. The directory is closed before it
/// returns, whatever happened.
WalkEnd WalkDirectory(const std::string& path, const EntryVisitor& visit);

/// The same over a stream the caller keeps open (rewound first, so each call reads the
/// directory afresh); kCannotOpen for a stream that is not open.
WalkEnd WalkDirectory(DIR* stream, const EntryVisitor& visit);

}  // namespace plovik
