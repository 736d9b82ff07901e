/*
 * Checks DisplayText, which keeps well-formed UTF-8 and writes every other byte as a
 * four-character \xHH escape in upper-case hex. The first test pins exact outputs, the second
 * feeds every byte value and only checks the result is valid UTF-8.
 */
#include "toolkit/text.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace plovik {
namespace {

struct Case {
  const char* what;
  std::string raw;
  std::string shown;
};

// Control characters such as NUL, tab and DEL are escaped even though they are valid UTF-8;
// overlong forms, surrogates and code points past U+10FFFF are escaped byte by byte.
TEST(DisplayText, KeepsValidUtf8AndEscapesEveryStrayByte) {
  const Case cases[] = {
      {"plain name", "ttyUSB0", "ttyUSB0"},
      {"notice symbols", "\u2611  ttyUSB0", "\u2611  ttyUSB0"},
      {"two-byte letter", "tty\xC3\x9C", "tty\xC3\x9C"},
      {"four-byte symbol", "\xF0\x9F\x94\x8C", "\xF0\x9F\x94\x8C"},
      {"lone continuation byte", "tty\x80", "tty\\x80"},
      {"latin-1 byte",
       "tty\xFC"
       "0",
       "tty\\xFC0"},
      {"cut sequence at the end", "tty\xE2\x98", "tty\\xE2\\x98"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"control characters", std::string("tty\0\t\x7F", 6), "tty\\x00\\x09\\x7F"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = DisplayText(c.raw);
    EXPECT_EQ(shown, c.shown);
    // Whatever came in, the toolkit is only ever handed valid UTF-8.
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
  }
}

TEST(DisplayText, EveryByteValueGivesValidText) {
  // Each of the 256 byte values sits between "tty" and "1", so a byte may also be checked next to
  // text on both sides.
  for (int b = 0; b < 256; ++b) {
    const std::string raw = std::string("tty") + static_cast<char>(b) + "1";
    const std::string shown = DisplayText(raw);
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr)) << b;
  }
}

}  // namespace
}  // namespace plovik
