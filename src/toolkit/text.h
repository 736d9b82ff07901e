#pragma once

#include <string>
#include <string_view>

namespace plovik {

/// The text as the toolkit may show it: printable valid UTF-8 passes unchanged; a control
/// character, and every byte that is not part of a valid UTF-8 sequence, becomes "\xNN",
/// so a device name with stray bytes stays readable instead of being refused or cut.
std::string DisplayText(std::string_view text);

}  // namespace plovik
