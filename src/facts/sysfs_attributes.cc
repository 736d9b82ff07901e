/*
 * Reads one-line sysfs attributes and turns them into checked numbers. ReadAttribute cuts the raw
 * file to its first line and strips trailing blanks. ParseHex and ParseDecimal accept text only
 * when std::from_chars consumes all of it. The Read* helpers chain the two, so a missing file and
 * malformed text both come back as nullopt.
 */
#include "facts/sysfs_attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>

#include "os/small_file.h"

namespace plovik {
namespace {

// sysfs never hands out more than one page per attribute.
constexpr std::size_t kAttributeLimit = 4096;

// The line feed is left out because ReadAttribute has already cut the text at the first one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<std::string> ReadAttribute(const std::string& path) {
  // A directory, or an attribute the driver refuses to show, fails the read: missing.
  std::optional<std::string> read = ReadSmallFile(path, kAttributeLimit);
  if (!read) return std::nullopt;
  std::string& text = *read;
  // An attribute is one line; a NUL cannot travel in a displayed text.
  const std::size_t end = text.find_first_of(std::string_view("\n\0", 2));
  if (end != std::string::npos) text.resize(end);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  // An attribute that is empty after trimming counts as missing, the same as an absent file.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<unsigned> ParseHex(std::string_view text, std::size_t maxDigits) {
  // Capping the digit count first bounds the value, so four digits can never exceed 0xFFFF and the
  // narrowing casts below keep every bit.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Partial parses fail here: "0x12" stops after the "0", and "12 " stops at the blank.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<unsigned> ParseDecimal(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond an unsigned, such as "4294967296", sets result_out_of_range and is rejected.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<uint16_t> ReadUsbId(const std::string& path) {
  const std::optional<std::string> text = ReadAttribute(path);
  if (!text) return std::nullopt;
  const std::optional<unsigned> value = ParseHex(*text, 4);
  if (!value) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

std::optional<uint8_t> ReadHexByte(const std::string& path) {
  const std::optional<std::string> text = ReadAttribute(path);
  if (!text) return std::nullopt;
  const std::optional<unsigned> value = ParseHex(*text, 2);
  if (!value) return std::nullopt;
  return static_cast<uint8_t>(*value);
}

std::optional<unsigned> ReadDecimalAttribute(const std::string& path) {
  const std::optional<std::string> text = ReadAttribute(path);
  if (!text) return std::nullopt;
  return ParseDecimal(*text);
}

}  // namespace plovik
