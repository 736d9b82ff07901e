/*
 * Turns a hint into tooltip text: HintLines splits the raw hint at line feeds, then HintText
 * escapes each line, wraps it to the caller's measure and joins every piece with line feeds.
 */
#include "toolkit/hint.h"

#include "os/display_text.h"
#include "toolkit/line_breaks.h"

namespace plovik {

std::vector<std::string> HintLines(std::string_view hint) {
  std::vector<std::string> lines;
  if (hint.empty()) return lines;
  for (;;) {
    const std::size_t end = hint.find('\n');
    // A trailing line feed leaves an empty last line, so "a\n" gives "a" and "".
    lines.emplace_back(hint.substr(0, end));
    if (end == std::string_view::npos) break;
    hint.remove_prefix(end + 1);
  }
  return lines;
}

std::string HintText(const std::vector<std::string>& lines, int maxWidth,
                     const std::function<int(std::string_view)>& width) {
  std::string text;
  bool first = true;
  for (const std::string& line : lines) {
    for (const std::string& piece : WrapLine(DisplayText(line), maxWidth, width)) {
      if (!first) text += '\n';
      text += piece;
      first = false;
    }
  }
  return text;
}

}  // namespace plovik
