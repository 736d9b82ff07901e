/*
 * Checks DisplayText, which turns a raw device string into text for the toolkit. Valid UTF-8 that
 * shows as itself is kept. Each stray byte, and each character that would hide, break a line or
 * reorder text, becomes \xHH for every one of its bytes, in upper-case hex. ExpectShownAs runs one
 * table case and also checks the result with g_utf8_validate. The last test sweeps every byte
 * value and every code point and judges them by GLib's Unicode types.
 */
#include "os/display_text.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace plovik {
namespace {

// One table row: a label for the trace, the raw bytes, and the exact text expected.
struct Case {
  const char* what;
  std::string raw;
  std::string shown;
};

void ExpectShownAs(const Case& c) {
  SCOPED_TRACE(c.what);
  const std::string shown = DisplayText(c.raw);
  EXPECT_EQ(shown, c.shown);
  // Whatever came in, the toolkit is only ever handed valid UTF-8.
  EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
}

// Bytes that do not form a valid sequence are escaped one by one, and a cut sequence escapes only
// its own bytes: "tty\xE2\x98X" keeps the X. Overlong forms, surrogates, values past U+10FFFF and
// five-byte forms count as invalid. ASCII controls, NUL and DEL are escaped too, which is why
// those raw strings are built with explicit lengths.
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
      {"sequence cut by a plain letter", "tty\xE2\x98X", "tty\\xE2\\x98X"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"five-byte form", "\xF8\x88\x80\x80\x80", "\\xF8\\x88\\x80\\x80\\x80"},
      {"control characters", std::string("tty\0\t\x7F", 6), "tty\\x00\\x09\\x7F"},
      {"NUL inside a name", std::string("tty\0", 4) + "1", "tty\\x001"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) ExpectShownAs(c);
}

// Characters that are valid UTF-8 but would not show as themselves are spelled out as
// their bytes, so a name can neither hide text nor turn the text around it.
TEST(DisplayText, EscapesCharactersThatHideOrReorderText) {
  // Besides bidirectional and invisible formatting, this escapes C1 controls, separators, and code
  // points that are unassigned or are noncharacters.
  const Case cases[] = {
      {"C1 control NEL", "tty\u00850", "tty\\xC2\\x850"},
      {"C1 control CSI", "tty\u009B31m", "tty\\xC2\\x9B31m"},
      {"line separator", "tty\u20280", "tty\\xE2\\x80\\xA80"},
      {"paragraph separator", "tty\u20290", "tty\\xE2\\x80\\xA90"},
      {"right-to-left override", "tty\u202E0BSU", "tty\\xE2\\x80\\xAE0BSU"},
      {"pop directional formatting", "\u202Da\u202C", "\\xE2\\x80\\xADa\\xE2\\x80\\xAC"},
      {"right-to-left isolate", "\u20670\u2069", "\\xE2\\x81\\xA70\\xE2\\x81\\xA9"},
      {"arabic letter mark", "a\u061Cb", "a\\xD8\\x9Cb"},
      {"right-to-left mark", "a\u200Fb", "a\\xE2\\x80\\x8Fb"},
      {"zero-width space", "tty\u200BUSB0", "tty\\xE2\\x80\\x8BUSB0"},
      {"word joiner", "a\u2060b", "a\\xE2\\x81\\xA0b"},
      {"byte order mark", "\uFEFFtty", "\\xEF\\xBB\\xBFtty"},
      {"soft hyphen", "a\u00ADb", "a\\xC2\\xADb"},
      {"unassigned code point", "a\u0378b", "a\\xCD\\xB8b"},
      {"noncharacter", "a\uFFFFb", "a\\xEF\\xBF\\xBFb"},
  };
  for (const Case& c : cases) ExpectShownAs(c);
}

// Kept as they are: spaces, a no-break space, combining marks, right-to-left letters, CJK, private
// use and arrows.
TEST(DisplayText, KeepsCharactersThatShowAsThemselves) {
  const Case cases[] = {
      {"space and punctuation", "tty 0-A_b.c", "tty 0-A_b.c"},
      {"no-break space", "a\u00A0b", "a\u00A0b"},
      {"combining accent stays with its letter", "e\u0301", "e\u0301"},
      {"right-to-left letters", "\u05E9\u05DC\u05D5\u05DD", "\u05E9\u05DC\u05D5\u05DD"},
      {"CJK", "\u7AEF\u53E3", "\u7AEF\u53E3"},
      {"private use", "\uE000", "\uE000"},
      {"arrows", "\u2191\u2193", "\u2191\u2193"},
  };
  for (const Case& c : cases) ExpectShownAs(c);
}

// Every byte value and every code point gives valid text in which nothing remains that
// could break a line, hide, or change the direction of what follows.
TEST(DisplayText, NoCodePointPassesThatWouldNotShow) {
  // Each byte value, placed between "tty" and "1", must still give valid UTF-8.
  for (int b = 0; b < 256; ++b) {
    const std::string raw = std::string("tty") + static_cast<char>(b) + "1";
    const std::string shown = DisplayText(raw);
    EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr)) << b;
  }
  int unexpected = 0;
  // Stops after ten failures so the output stays short. Surrogates are skipped because valid UTF-8
  // cannot carry them.
  for (gunichar c = 1; c <= 0x10FFFF && unexpected < 10; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[6];
    // g_unichar_to_utf8 returns how many bytes it wrote; a valid code point needs at most four of
    // the six.
    const std::string raw(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
    const std::string shown = DisplayText(raw);
    // A character passed through unchanged fails only if GLib types it as a control, format, or
    // line or paragraph separator. A changed one must be exactly its bytes spelled out, so partial
    // escaping or a replacement character fails.
    if (shown == raw) {
      const GUnicodeType type = g_unichar_type(c);
      const bool hides = type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT ||
                         type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR;
      if (hides) {
        ADD_FAILURE() << "U+" << std::hex << c << " passed unescaped";
        ++unexpected;
      }
    } else {
      // An escaped character is spelled as all of its bytes, in plain ASCII.
      std::string spelled;
      for (char ch : raw) {
        char hex[5];
        // hex holds "\xHH" and its NUL. The uint8_t cast makes bytes above 0x7F print as two hex
        // digits instead of being sign-extended.
        g_snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<uint8_t>(ch)));
        spelled += hex;
      }
      if (shown != spelled) {
        ADD_FAILURE() << "U+" << std::hex << c << " shown as " << shown;
        ++unexpected;
      }
    }
  }
}

}  // namespace
}  // namespace plovik
