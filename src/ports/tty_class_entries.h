#pragma once

#include <string>
#include <vector>

#include "os/directory_walk.h"

namespace plovik {

/// A reading of the TTY class directory: the names it delivered, and how the walk ended.
/// Only a walk that ended kComplete lists every entry there is.
struct TtyClassListing {
  std::vector<std::string> names;
  WalkEnd end = WalkEnd::kComplete;
};

/// The names in the TTY class directory `classRoot` (which ends in '/'), in the order the
/// directory yields them; "." and ".." are never delivered (they name no port). Each entry is
/// examined with stat, links followed; passed over are entries whose examination fails (a
/// link whose target is gone), hidden names (two or more characters, the first '.', the
/// second not '.'), and character devices, block devices, sockets and FIFOs. A directory that
/// cannot be opened gives no names and kCannotOpen; one whose reading fails part way gives
/// the names read until then and kCutShort. Reports nothing.
TtyClassListing ListTtyClassEntries(const std::string& classRoot);

}  // namespace plovik
