#pragma once

#include <optional>
#include <string>

#include "os/paths.h"

namespace plovik {

/// The first line of the attribute file at `path`, without its line feed, cut at a NUL and
/// stripped of trailing blanks; nullopt when the file is missing, unreadable, or holds
/// nothing but blanks. Other bytes are passed through as they are. Reads at most one page.
std::optional<std::string> ReadAttribute(const std::string& path);

/// A USB ID attribute (idVendor, idProduct) as four lower-case hex digits; nullopt unless
/// the file holds 1 to 4 hex digits.
std::optional<std::string> ReadUsbId(const std::string& path);

}  // namespace plovik
