#pragma once

#include <string>
#include <vector>

namespace plovik {

/// The names in the TTY class directory `classRoot` (which ends in '/'), in the order the
/// directory yields them, "." and ".." included. Each entry is examined with stat, links
/// followed; passed over are entries whose examination fails (a link whose target is gone),
/// hidden names (two or more characters, the first '.', the second not '.'), and character
/// devices, block devices, sockets and FIFOs. A directory that cannot be opened gives an
/// empty list. Reports nothing.
std::vector<std::string> ListTtyClassEntries(const std::string& classRoot);

}  // namespace plovik
