#include "toolkit/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace plovik {
namespace {

using Pieces = std::vector<std::string>;

/// One pixel per byte: widths the tests can count by eye.
int ByteWidth(std::string_view text) { return static_cast<int>(text.size()); }

constexpr const char* kEsp32ById =
    "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
    "0a1b2c3d4e5f60718293a4b5c6d7e8f9-if00-port0";

TEST(BreakPoints, AtSpacesBetweenWordsAndAfterSeparatorsInsideWords) {
  const struct {
    const char* line;
    std::vector<BreakPoint> points;
  } cases[] = {
      {"", {}},
      {"word", {}},
      {"a b", {{1, 2}}},
      {"a   b", {{1, 4}}},
      {"  lead and trail  ", {{6, 7}, {10, 11}}},
      {"/dev/serial/by-id/x", {{5, 5}, {12, 12}, {15, 15}, {18, 18}}},
      {"by_path-0", {{3, 3}, {8, 8}}},
      // A run of separators is one break, after its last.
      {"a--b//c", {{3, 3}, {6, 6}}},
      // A dash standing between spaces is no break of its own, and nor is a trailing one.
      {"FT232R — UART - x", {{6, 7}, {10, 11}, {15, 16}, {17, 18}}},
      {"end- -start x-", {{4, 5}, {11, 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(BreakPoints(c.line), c.points);
  }
}

TEST(BreakPoints, NeverInsideASerialNumber) {
  const std::string line = kEsp32ById;
  const std::size_t hexStart = line.find("0a1b");
  const std::size_t hexEnd = line.find("-if00");
  for (const BreakPoint& p : BreakPoints(line)) {
    EXPECT_FALSE(p.lineEnd > hexStart && p.lineEnd < hexEnd) << p.lineEnd;
  }
}

TEST(WrapLine, BreaksAtTheLastPlaceThatFits) {
  const struct {
    const char* what;
    const char* line;
    int maxWidth;
    Pieces pieces;
  } cases[] = {
      {"fits", "short line", 10, {"short line"}},
      {"empty line stays a line", "", 10, {""}},
      {"words, spaces dropped at the break", "alpha beta gamma", 11, {"alpha beta", "  gamma"}},
      {"path after its separators",
       "/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0",
       24,
       {"/dev/serial/by-path/pci-", "  0000:00:14.0-usb-", "  0:4:1.0-port0"}},
      // Too wide even alone: cut where it stops fitting, then go on with the breaks.
      {"run too wide alone", "0123456789abcdef x", 6, {"012345", "  6789", "  abcd", "  ef x"}},
      // Each piece keeps at least one character, so a width below one ends too.
      {"narrower than a character", "abc", 0, {"a", "  b", "  c"}},
      // Two bytes a character: a cut never splits one.
      {"UTF-8 kept whole", "\xC3\xA4\xC3\xA4\xC3\xA4", 3, {"\xC3\xA4", "  \xC3\xA4", "  \xC3\xA4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapLine(c.line, c.maxWidth, ByteWidth), c.pieces);
  }
}

TEST(WrapLine, ALongByIdNameBreaksBetweenItsPartsAndKeepsItsSerialWhole) {
  const std::string line = kEsp32ById;
  for (int maxWidth : {40, 60, 80}) {
    SCOPED_TRACE(maxWidth);
    const Pieces pieces = WrapLine(line, maxWidth, ByteWidth);
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_LE(ByteWidth(pieces[i]), maxWidth) << pieces[i];
      joined += i == 0 ? pieces[i] : pieces[i].substr(std::string(kContinuationIndent).size());
    }
    EXPECT_EQ(joined, line);  // nothing lost, nothing added but the indents
    int holding = 0;
    for (const std::string& piece : pieces) {
      holding += piece.find("0a1b2c3d4e5f60718293a4b5c6d7e8f9") != std::string::npos;
    }
    EXPECT_EQ(holding, 1);
  }
}

}  // namespace
}  // namespace plovik
