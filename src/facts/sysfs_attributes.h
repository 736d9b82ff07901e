#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/paths.h"

namespace plovik {

/// The first line of the attribute file at `path`, without its line feed, cut at a NUL and
/// stripped of trailing blanks; nullopt when the file is missing, unreadable, or holds
/// nothing but blanks. Other bytes are passed through as they are. Reads at most one page.
std::optional<std::string> ReadAttribute(const std::string& path);

/// The number spelled by `text` in 1 to `maxDigits` hex digits (either case, no prefix, no
/// sign, nothing else); nullopt for anything else.
std::optional<unsigned> ParseHex(std::string_view text, std::size_t maxDigits);

/// The number spelled by `text` in decimal digits only, up to what an unsigned holds;
/// nullopt for anything else.
std::optional<unsigned> ParseDecimal(std::string_view text);

/// A USB ID attribute (idVendor, idProduct); nullopt unless the file holds 1 to 4 hex digits.
std::optional<uint16_t> ReadUsbId(const std::string& path);

/// A one-byte attribute in hex (bInterfaceClass "ff"); nullopt unless it holds 1 or 2 hex
/// digits.
std::optional<uint8_t> ReadHexByte(const std::string& path);

/// A decimal attribute (busnum, devnum); nullopt unless it holds decimal digits only.
std::optional<unsigned> ReadDecimalAttribute(const std::string& path);

}  // namespace plovik
