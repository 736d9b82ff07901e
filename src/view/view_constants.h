#pragma once

#include <cstdint>

#include "toolkit/keys.h"  // the virtual-key codes the key handler receives

namespace plovik {

// Texts, key codes and numbers of the list view.

/// A label that shows nothing holds one space, never the empty text.
inline constexpr const char* kBlank = " ";
/// Rows 2 and 3 of the view of an empty list.
inline constexpr const char* kNoSerial = "no serial";
inline constexpr const char* kPortsFound = "ports found";
/// The arrow labels when entries are hidden above (U+2191) or below (U+2193).
inline constexpr const char* kArrowUp = "\u2191";
inline constexpr const char* kArrowDown = "\u2193";

/// The list view shows this many entries at a time; Page Up/Down moves by as many.
inline constexpr int32_t kVisibleRows = 4;

/// Click targets stored in `FlashTarget`: rows 1..4 are their own number, the half-row
/// places between two rows are 12, 23 and 34.
inline constexpr int32_t kNoTarget = 0;
inline constexpr int32_t kHalfRow12 = 12;
inline constexpr int32_t kHalfRow23 = 23;
inline constexpr int32_t kHalfRow34 = 34;
/// `FlashTarget` while the highlight is showing; the next tick hides it.
inline constexpr int32_t kFlashShowing = 100;

/// Every band and the clickable width lie within client coordinates 0 .. kMaxHitCoordinate;
/// a pointer coordinate outside that range hits nothing.
inline constexpr int32_t kMaxHitCoordinate = 255;

/// A clicked label is found by this prefix and its place code in at least two digits.
inline constexpr const char* kLabelNamePrefix = "Label";
/// The clipboard text is the port's device path (kDevRoot + name) and this terminator.
inline constexpr const char* kCopyTerminator = "\n";

}  // namespace plovik
