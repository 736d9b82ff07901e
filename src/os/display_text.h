#pragma once

#include <string>
#include <string_view>

namespace plovik {

/// The text as the toolkit may show it. Printable, valid UTF-8 passes unchanged. Every byte
/// that is not part of a valid UTF-8 sequence becomes "\xNN", and so does each byte of a
/// character that would not show as itself: C0 and C1 controls, DEL, format characters
/// (zero-width characters, bidirectional marks, overrides and isolates), the line and
/// paragraph separators, and code points not assigned a character. A device name with stray
/// bytes thus stays readable instead of being refused or cut, and no name can hide, reorder
/// or break its own text. The result is always valid UTF-8.
std::string DisplayText(std::string_view text);

}  // namespace plovik
