#pragma once

namespace plovik {

/// The pointer.
class TMouse {
 public:
  /// The pointer's position on the screen.
  static void CursorPos(int* x, int* y);
};

}  // namespace plovik
