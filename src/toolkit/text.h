#pragma once

#include <string>
#include <string_view>

namespace plovik {

/// The text as the toolkit may show it: valid UTF-8 passes unchanged; every byte that is
/// not part of a valid UTF-8 sequence becomes "\xNN" (and a backslash stays a backslash),
/// so a device name with stray high bytes stays readable instead of being refused.
std::string DisplayText(std::string_view text);

}  // namespace plovik
