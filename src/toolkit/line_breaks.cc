#include "toolkit/line_breaks.h"

namespace plovik {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '_' || c == '-'; }

/// The byte after the UTF-8 character that starts at `at`.
std::size_t NextCharacter(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

std::vector<BreakPoint> BreakPoints(std::string_view line) {
  std::vector<BreakPoint> points;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == ' ') {
      std::size_t end = at;
      while (end < line.size() && line[end] == ' ') ++end;
      // Leading and trailing spaces border no word on one side: no break there.
      if (at > 0 && end < line.size()) points.push_back({at, end});
      at = end;
    } else if (IsSeparator(line[at])) {
      std::size_t end = at;
      while (end < line.size() && IsSeparator(line[end])) ++end;
      // Only inside a word: a dash between spaces is left to the spaces around it.
      if (at > 0 && line[at - 1] != ' ' && end < line.size() && line[end] != ' ') {
        points.push_back({end, end});
      }
      at = end;
    } else {
      ++at;
    }
  }
  return points;
}

std::vector<std::string> WrapLine(std::string_view line, int maxWidth,
                                  const std::function<int(std::string_view)>& width) {
  const std::vector<BreakPoint> points = BreakPoints(line);
  std::vector<std::string> pieces;
  if (line.empty()) return {std::string()};
  std::size_t start = 0;
  std::size_t next = 0;  // the first break point not yet behind `start`
  while (start < line.size()) {
    const std::string indent = pieces.empty() ? "" : kContinuationIndent;
    auto fits = [&](std::size_t end) {
      return width(indent + std::string(line.substr(start, end - start))) <= maxWidth;
    };
    if (fits(line.size())) {
      pieces.push_back(indent + std::string(line.substr(start)));
      return pieces;
    }
    while (next < points.size() && points[next].lineEnd <= start) ++next;
    // Widths grow with the end, so the first break that does not fit ends the search.
    std::size_t best = points.size();
    for (std::size_t i = next; i < points.size() && fits(points[i].lineEnd); ++i) best = i;
    std::size_t end = 0;
    std::size_t resume = 0;
    if (best < points.size()) {
      end = points[best].lineEnd;
      resume = points[best].nextStart;
    } else {
      // The stretch up to the next break is too wide alone: cut it where it stops fitting.
      end = NextCharacter(line, start);
      while (end < line.size() && fits(NextCharacter(line, end))) end = NextCharacter(line, end);
      resume = end;
    }
    pieces.push_back(indent + std::string(line.substr(start, end - start)));
    start = resume;
  }
  return pieces;
}

}  // namespace plovik
