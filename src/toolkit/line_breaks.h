#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plovik {

/// A place where a line of text may be broken in two.
struct BreakPoint {
  std::size_t lineEnd;    ///< the first line ends before this byte
  std::size_t nextStart;  ///< the next line starts at this byte
  bool operator==(const BreakPoint&) const = default;
};

/// Where `line` may be broken, in order: at each run of spaces between two words (the spaces
/// vanish with the break), and after the last of a run of '/', '_' or '-' inside a word, so a
/// path or a by-id name breaks between its parts and never inside a run of letters or digits
/// such as a serial number. A line has no break before its first or after its last visible
/// character.
std::vector<BreakPoint> BreakPoints(std::string_view line);

/// What continued lines start with, so a fact broken over several lines reads as one.
inline constexpr const char* kContinuationIndent = "  ";

/// `line` wrapped so that `width(piece)` of each piece is at most `maxWidth`. Breaks go at
/// the last `BreakPoints` that fit; a stretch between two of them that is too wide even on
/// a line of its own is cut after its last UTF-8 character that fits (at least one, so the
/// wrap always ends). Every piece after the first starts with `kContinuationIndent`.
std::vector<std::string> WrapLine(std::string_view line, int maxWidth,
                                  const std::function<int(std::string_view)>& width);

}  // namespace plovik
