#pragma once

#include <string>
#include <string_view>

namespace plovik {

/// Whether `value` can stand between the quotes of a udev match exactly as it is: not empty,
/// and only letters, digits and "-_.:+/=@". That leaves out quotes and backslashes (which end
/// or escape the string), '$' and '%' (substitutions), '*', '?', '[' and '|' (patterns),
/// white space (udev drops it at the end of an attribute) and every control or non-ASCII byte.
bool IsUdevMatchSafe(std::string_view value);

enum class LetterCase { kKeep, kLower };

/// `text` made fit for a device link's name: letters and digits (lowered with kLower) and
/// '-' stay, each run of other bytes becomes one '_', '_' and '-' are trimmed from both ends,
/// and the result is cut to kNamePartLength. Empty when nothing of `text` is left.
std::string NamePart(std::string_view text, LetterCase letterCase = LetterCase::kKeep);

/// `text` made fit for a comment line of a rule, for a reader: printable ASCII but the
/// backslash (which would continue the line) stays, every other byte becomes '?', and the
/// result is cut to kCommentTextLength.
std::string CommentText(std::string_view text);

/// `word` as one word for sh: as it is when it holds only letters, digits and "-_./:=+@,",
/// else in single quotes, each single quote written as '\''.
std::string ShellQuote(std::string_view word);

/// `value` as `digits` lower-case hexadecimal digits, as sysfs and udev write USB numbers.
std::string LowerHex(unsigned value, int digits);

}  // namespace plovik
