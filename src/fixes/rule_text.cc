/*
 * Makes device strings and numbers fit for a udev match, a device link's name, a rule's comment
 * line or a sh command. Each function checks the bytes one at a time against fixed ASCII sets, so
 * any byte above 0x7e, which is negative as a char, fails every test.
 */
#include "fixes/rule_text.h"

#include <algorithm>
#include <cstdio>

#include "fixes/fix_constants.h"

namespace plovik {
namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

}  // namespace

bool IsUdevMatchSafe(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return IsAsciiAlnum(c) || IsOneOf(c, "-_.:+/=@");
  });
}

std::string NamePart(std::string_view text, LetterCase letterCase) {
  std::string part;
  for (char c : text) {
    if (IsAsciiAlnum(c) || c == '-') {
      // Lowering shifts by the letter's offset, so "FT232R USB" becomes "ft232r_usb" and the space
      // becomes one '_'.
      part += (letterCase == LetterCase::kLower && c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    } else if (part.empty() || part.back() != '_') {
      part += '_';
    }
  }
  const auto trimmed = [](char c) { return c == '_' || c == '-'; };
  while (!part.empty() && trimmed(part.back())) part.pop_back();
  // Leading separators go too: "__-ab" becomes "ab".
  const auto first = std::find_if_not(part.begin(), part.end(), trimmed);
  part.erase(part.begin(), first);
  // The cut can end on a '_' or '-', so the trailing trim runs again.
  if (part.size() > kNamePartLength) part.resize(kNamePartLength);
  while (!part.empty() && trimmed(part.back())) part.pop_back();
  return part;
}

std::string CommentText(std::string_view text) {
  std::string comment;
  for (char c : text.substr(0, kCommentTextLength)) {
    comment += (c >= 0x20 && c <= 0x7e && c != '\\') ? c : '?';
  }
  return comment;
}

std::string ShellQuote(std::string_view word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return IsAsciiAlnum(c) || IsOneOf(c, "-_./:=+@,");
      })) {
    return std::string(word);
  }
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quote, writes an escaped quote and reopens, so it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string LowerHex(unsigned value, int digits) {
  char text[16];
  // Zero-pads to at least `digits`: 0x403 with 4 gives "0403".
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

}  // namespace plovik
