#pragma once

#include <string>
#include <string_view>

namespace plovik {

/// True when every byte of `text` is part of a well-formed UTF-8 sequence: no overlong
/// forms, no surrogates, nothing above U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view text);

/// `text` with each byte that is not part of a well-formed UTF-8 sequence replaced by
/// U+FFFD, one replacement character per byte; well-formed sequences pass unchanged, so
/// the result is always well-formed.
std::string ReplaceIllFormedBytes(std::string_view text);

/// Every byte of `text` as two lowercase hexadecimal digits, "41ff" for "A\xff".
std::string LowerHexBytes(std::string_view text);

}  // namespace plovik
