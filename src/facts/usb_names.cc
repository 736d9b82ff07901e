#include "facts/usb_names.h"

#include <string_view>

namespace plovik {
namespace {

// What CH340, PL2303, CP210x and CDC clones report when their maker put no name in the
// descriptors, and the placeholders of vendor sample firmware.
constexpr std::string_view kGenericUsbStrings[] = {
    "USB Serial",
    "USB-Serial",
    "USB2.0-Serial",
    "USB2.0-Ser!",
    "USB Serial Port",
    "USB-Serial Controller",
    "USB-Serial Controller D",
    "USB Serial Converter",
    "USB UART",
    "USB Device",
    "Manufacturer",
    "Product",
    "Unknown",
    "Generic",
};

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsGenericUsbString(const std::string& text) {
  const std::string_view trimmed = Trimmed(text);
  for (std::string_view generic : kGenericUsbStrings) {
    if (EqualIgnoringCase(trimmed, generic)) return true;
  }
  return false;
}

}  // namespace plovik
