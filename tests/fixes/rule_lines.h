#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace plovik::testing {

// Rule files read back as udev reads them.

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start));
  return lines;
}

/// The rule lines of a rule file, after checking that every other line is a comment that
/// neither continues onto the next line nor holds a control byte.
inline std::vector<std::string> RuleLines(const std::string& rule) {
  EXPECT_FALSE(rule.empty());
  EXPECT_EQ(rule.back(), '\n');
  std::vector<std::string> rules;
  for (const std::string& line : Lines(rule)) {
    if (!line.empty() && line[0] == '#') {
      EXPECT_NE(line.back(), '\\') << line;
      for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
    } else {
      rules.push_back(line);
    }
  }
  return rules;
}

/// Whether `name` is fit for a link in /dev and for a udev string: [A-Za-z0-9_-]+.
inline bool IsLinkName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

struct Pair {
  std::string key;
  std::string op;
  std::string value;
  bool operator==(const Pair&) const = default;
};

/// One rule line read the way udev reads it: KEY OP "VALUE" pairs apart by ", ", each value
/// ending at the first quote after its opening one. Empty when the line is not like that.
inline std::vector<Pair> ReadRuleLine(const std::string& line) {
  std::vector<Pair> pairs;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t op = line.find_first_of("=!+", at);
    const std::size_t quote = line.find('"', at);
    if (op == std::string::npos || quote == std::string::npos || quote <= op) return {};
    const std::size_t end = line.find('"', quote + 1);
    if (end == std::string::npos) return {};
    pairs.push_back({line.substr(at, op - at), line.substr(op, quote - op),
                     line.substr(quote + 1, end - quote - 1)});
    at = end + 1;
    if (at == line.size()) break;
    if (line.compare(at, 2, ", ") != 0) return {};
    at += 2;
  }
  return pairs;
}

}  // namespace plovik::testing
