#include "toolkit/hint.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace plovik {
namespace {

using Lines = std::vector<std::string>;

int ByteWidth(std::string_view text) { return static_cast<int>(text.size()); }
constexpr int kNoLimit = 1 << 20;

TEST(HintLines, CutsAtEveryLineFeed) {
  const struct {
    const char* hint;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one line", {"one line"}},
      {"first\nsecond", {"first", "second"}},
      {"trailing\n", {"trailing", ""}},
      {"\n\n", {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    EXPECT_EQ(HintLines(c.hint), c.lines);
  }
}

TEST(HintText, EachLineInDisplayFormJoinedByLineFeeds) {
  const struct {
    const char* what;
    Lines lines;
    std::string text;
  } cases[] = {
      {"no lines", {}, ""},
      {"plain lines", {"ttyUSB0", "driver ftdi_sio"}, "ttyUSB0\ndriver ftdi_sio"},
      {"empty line kept", {"a", "", "b"}, "a\n\nb"},
      // A line feed read from a file stays inside its line instead of starting a new one.
      {"line feed inside a line", {"FT232R\nUSB UART", "next"}, "FT232R\\x0AUSB UART\nnext"},
      {"stray bytes and controls", {"vendor \xFF\x01", "ok"}, "vendor \\xFF\\x01\nok"},
      {"markup stays literal text", {"<b>bold</b> & co"}, "<b>bold</b> & co"},
      {"valid UTF-8 unchanged",
       {"Pr\xC3\xBC"
        "fger\xC3\xA4t"},
       "Pr\xC3\xBC"
       "fger\xC3\xA4t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = HintText(c.lines, kNoLimit, ByteWidth);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
  }
}

TEST(HintText, WrapsTheTextAsShownEscapesIncluded) {
  // Escapes are four characters wide where they show, so they are measured as shown: the
  // raw line of four bytes would fit in 6, its shown form needs two lines.
  EXPECT_EQ(HintText({"ab\x01\x02"}, 6, ByteWidth), "ab\\x01\n  \\x02");
  // Each line wraps on its own; an escaped line feed never counts as a line's end.
  EXPECT_EQ(HintText({"one two", "x\ny"}, 5, ByteWidth), "one\n  two\nx\\x0A\n  y");
}

}  // namespace
}  // namespace plovik
