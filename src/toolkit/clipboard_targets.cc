#include "toolkit/clipboard_targets.h"

namespace plovik {
namespace {

// ICCCM's STRING is Latin-1 with tab and line feed as its only control characters, and a
// text/plain without charset is US-ASCII: for these bytes both mean what UTF-8 means.
bool PlainAscii(std::string_view text) {
  for (char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\n') return false;
  }
  return true;
}

}  // namespace

std::vector<TextTarget> TextTargets(std::string_view text) {
  const bool ascii = PlainAscii(text);
  // TEXT lets the owner choose the encoding of its reply; old clients know STRING best.
  std::vector<TextTarget> targets = {
      {"UTF8_STRING", "UTF8_STRING"},
      {"text/plain;charset=utf-8", "text/plain;charset=utf-8"},
      {"TEXT", ascii ? "STRING" : "UTF8_STRING"},
  };
  if (ascii) {
    targets.push_back({"STRING", "STRING"});
    targets.push_back({"text/plain", "text/plain"});
  }
  return targets;
}

void ServeText(GtkSelectionData* data, const TextTarget& target, std::string_view text) {
  // gtk_selection_data_set_text would turn "\n" into "\r\n" for the text/plain targets and
  // warn on stderr about bytes that are not UTF-8; the raw setter copies what it is given.
  gtk_selection_data_set(data, gdk_atom_intern(target.replyType, FALSE), 8,
                         reinterpret_cast<const guchar*>(text.data()),
                         static_cast<gint>(text.size()));
}

}  // namespace plovik
