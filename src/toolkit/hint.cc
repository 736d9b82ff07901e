#include "toolkit/hint.h"

#include "toolkit/text.h"

namespace plovik {

std::vector<std::string> HintLines(std::string_view hint) {
  std::vector<std::string> lines;
  if (hint.empty()) return lines;
  for (;;) {
    const std::size_t end = hint.find('\n');
    lines.emplace_back(hint.substr(0, end));
    if (end == std::string_view::npos) break;
    hint.remove_prefix(end + 1);
  }
  return lines;
}

std::string HintText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += DisplayText(lines[i]);
  }
  return text;
}

}  // namespace plovik
