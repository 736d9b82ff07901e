#pragma once

#include <gtk/gtk.h>

#include <string_view>
#include <vector>

namespace plovik {

/// One selection target the clipboard offers, and the type its reply carries.
struct TextTarget {
  const char* name;
  const char* replyType;
};

/// The targets under which `text` can be served byte for byte with no change of meaning,
/// most preferred first: UTF8_STRING and text/plain;charset=utf-8 always, TEXT as STRING or
/// UTF8_STRING, and STRING (Latin-1) and text/plain (US-ASCII) only when every byte is
/// printable ASCII, a tab or a line feed, where those encodings agree with UTF-8.
std::vector<TextTarget> TextTargets(std::string_view text);

/// Answers a request for `target` with exactly the bytes of `text` (format 8, type
/// `target.replyType`): no line-end conversion, no re-encoding, nothing logged, whatever
/// the bytes are.
void ServeText(GtkSelectionData* data, const TextTarget& target, std::string_view text);

}  // namespace plovik
