#include "os/display_text.h"

#include <glib.h>

#include <cstdint>

namespace plovik {
namespace {

/// True when `c` shows as itself on one line. g_unichar_isprint() refuses controls, format
/// characters (which covers the zero-width characters and every bidirectional control) and
/// unassigned code points, but accepts the line and paragraph separators, which would break
/// a label or a title in two. g_unichar_iszerowidth() is not used: it also counts combining
/// marks, which belong to the letter before them and show with it.
bool ShowsAsItself(gunichar c) {
  if (!g_unichar_isprint(c)) return false;
  const GUnicodeType type = g_unichar_type(c);
  return type != G_UNICODE_LINE_SEPARATOR && type != G_UNICODE_PARAGRAPH_SEPARATOR;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

}  // namespace

std::string DisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p < end;) {
    // Negative (as a signed value) for a byte that does not start a valid, complete
    // sequence; also for NUL, which GLib treats as the end of the text. Overlong forms,
    // surrogates and code points past U+10FFFF are refused.
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (static_cast<gint32>(c) < 0) {
      AppendEscaped(out, std::string_view(p, 1));
      ++p;
      continue;
    }
    const std::string_view sequence(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    if (ShowsAsItself(c)) {
      out += sequence;
    } else {
      // A character is escaped as its UTF-8 bytes, the same spelling a stray byte gets,
      // so the shown text always spells out the name's bytes.
      AppendEscaped(out, sequence);
    }
    p += sequence.size();
  }
  return out;
}

}  // namespace plovik
