#pragma once

#include <string>

namespace plovik {

/// The desktop clipboard (the X selection "CLIPBOARD"). The primary selection is never
/// touched.
class TClipboard {
 public:
  /// Offers `text` as the clipboard's plain-text content, served to other programs while
  /// this one runs. False when the clipboard could not be taken.
  static bool SetAsText(const std::string& text);
};

}  // namespace plovik
