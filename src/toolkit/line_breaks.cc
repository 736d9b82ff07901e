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
    // Widths grow with the end, so the breaks that fit come first: the last of them is
    // found by halving, with a few measurements however many breaks the line has.
    std::size_t fitting = next;  // points[next, fitting) fit
    for (std::size_t beyond = points.size(); fitting < beyond;) {
      const std::size_t mid = fitting + (beyond - fitting) / 2;
      if (fits(points[mid].lineEnd)) {
        fitting = mid + 1;
      } else {
        beyond = mid;
      }
    }
    std::size_t end = 0;
    std::size_t resume = 0;
    if (fitting > next) {
      end = points[fitting - 1].lineEnd;
      resume = points[fitting - 1].nextStart;
    } else {
      // The stretch up to the next break is too wide alone: cut it after the last
      // character that fits, and after the first one at least.
      std::vector<std::size_t> ends;  // where each character after `start` ends
      for (std::size_t e = NextCharacter(line, start);; e = NextCharacter(line, e)) {
        ends.push_back(e);
        if (e >= line.size()) break;
      }
      std::size_t taken = 1;  // ends[0, taken) are taken
      for (std::size_t beyond = ends.size(); taken < beyond;) {
        const std::size_t mid = taken + (beyond - taken) / 2;
        if (fits(ends[mid])) {
          taken = mid + 1;
        } else {
          beyond = mid;
        }
      }
      end = ends[taken - 1];
      resume = end;
    }
    pieces.push_back(indent + std::string(line.substr(start, end - start)));
    start = resume;
  }
  return pieces;
}

}  // namespace plovik
