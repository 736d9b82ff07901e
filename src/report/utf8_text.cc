#include "report/utf8_text.h"

#include <cstddef>
#include <cstdint>

namespace plovik {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// The bytes a well-formed sequence may hold after its lead byte: the first continuation
/// byte's range depends on the lead (it rules out overlong forms, surrogates and code
/// points past U+10FFFF), the later ones are always 80..BF.
struct SequenceShape {
  std::size_t length = 0;  ///< 0: no sequence starts with this byte
  uint8_t secondLow = 0x80;
  uint8_t secondHigh = 0xBF;
};

SequenceShape ShapeOf(uint8_t lead) {
  if (lead < 0x80) return {1};
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

/// The length of the well-formed sequence that starts at `at`, or 0 when none does.
std::size_t SequenceLengthAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const SequenceShape shape = ShapeOf(byte(at));
  if (shape.length == 0 || text.size() - at < shape.length) return 0;
  if (shape.length == 1) return 1;
  if (byte(at + 1) < shape.secondLow || byte(at + 1) > shape.secondHigh) return 0;
  for (std::size_t i = at + 2; i < at + shape.length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return shape.length;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLengthAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string ReplaceIllFormedBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLengthAt(text, at);
    if (length == 0) {
      out += kReplacementCharacter;
      ++at;
    } else {
      out += text.substr(at, length);
      at += length;
    }
  }
  return out;
}

std::string LowerHexBytes(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

}  // namespace plovik
