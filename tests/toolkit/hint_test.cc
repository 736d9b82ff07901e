#include "toolkit/hint.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plovik {
namespace {

using Lines = std::vector<std::string>;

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
    const std::string text = HintText(c.lines);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
  }
}

}  // namespace
}  // namespace plovik
