#include "report/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plovik {
namespace {

/// Well-formedness worked out another way: decode each sequence by its bit pattern, then
/// refuse overlong forms, surrogates and code points past U+10FFFF.
bool DecodesCleanly(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      length = 1, point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, point = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, point = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, point = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kShortest[length] || point > 0x10FFFF) return false;
    if (point >= 0xD800 && point <= 0xDFFF) return false;
    at += length;
  }
  return true;
}

// Every lead byte with every second byte (whose range depends on the lead), and the later
// bytes at the edges of the one range they may take, checked at each length from one to
// four bytes.
TEST(Utf8Text, AgreesWithDecodingOnEverySequenceShape) {
  const uint8_t edges[] = {0x7F, 0x80, 0xBF, 0xC0};
  int disagreements = 0;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (const uint8_t third : edges) {
        for (const uint8_t fourth : edges) {
          const char bytes[] = {static_cast<char>(first), static_cast<char>(second),
                                static_cast<char>(third), static_cast<char>(fourth)};
          for (std::size_t length = 1; length <= 4; ++length) {
            const std::string_view text(bytes, length);
            const bool wellFormed = IsWellFormedUtf8(text);
            if (wellFormed != DecodesCleanly(text) && ++disagreements <= 5) {
              ADD_FAILURE() << "bytes " << LowerHexBytes(text) << ": says " << wellFormed;
            }
            const std::string repaired = ReplaceIllFormedBytes(text);
            if (!DecodesCleanly(repaired) || (wellFormed && repaired != text)) {
              if (++disagreements <= 5) ADD_FAILURE() << "repair of " << LowerHexBytes(text);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
}  // namespace plovik
