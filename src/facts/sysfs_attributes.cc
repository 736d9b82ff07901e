#include "facts/sysfs_attributes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "os/small_file.h"

namespace plovik {
namespace {

// sysfs never hands out more than one page per attribute.
constexpr std::size_t kAttributeLimit = 4096;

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
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> ReadUsbId(const std::string& path) {
  const std::optional<std::string> text = ReadAttribute(path);
  if (!text || text->size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : *text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  char hex[5];
  std::snprintf(hex, sizeof hex, "%04x", value);
  return std::string(hex);
}

}  // namespace plovik
