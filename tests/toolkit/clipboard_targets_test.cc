#include "toolkit/clipboard_targets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace plovik {
namespace {

using Targets = std::map<std::string, std::string>;  // target -> reply type

Targets Offered(std::string_view text) {
  Targets out;
  for (const TextTarget& t : TextTargets(text)) out[t.name] = t.replyType;
  return out;
}

// The bytes each target's reply carries are read back from the running program, target by
// target, in the click tests; GTK 3 keeps its selection data opaque outside a real request.
TEST(ClipboardText, OffersOnlyTargetsThatCarryTheBytesUnchanged) {
  const Targets plain = {{"UTF8_STRING", "UTF8_STRING"},
                         {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
                         {"TEXT", "STRING"},
                         {"STRING", "STRING"},
                         {"text/plain", "text/plain"}};
  const Targets utf8Only = {{"UTF8_STRING", "UTF8_STRING"},
                            {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
                            {"TEXT", "UTF8_STRING"}};
  const struct {
    const char* what;
    std::string text;
    Targets targets;
  } cases[] = {
      {"plain name", "/dev/ttyUSB0\n", plain},
      {"tab and line feeds", "/dev/tty\tS0\n\n", plain},
      {"letter outside ASCII",
       "/dev/tty\xC3\x9C"
       "0\n",
       utf8Only},
      {"not UTF-8 at all",
       "/dev/tty\xFC"
       "0\n",
       utf8Only},
      {"cut sequence", "/dev/tty\xE2\x98\n", utf8Only},
      {"carriage return", "/dev/tty\r\n", utf8Only},
      {"escape character",
       "/dev/tty\x1B"
       "0\n",
       utf8Only},
      {"delete character", "/dev/tty\x7F\n", utf8Only},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Offered(c.text), c.targets);
    EXPECT_STREQ(TextTargets(c.text).front().name, "UTF8_STRING") << "the preferred target";
  }
}

}  // namespace
}  // namespace plovik
