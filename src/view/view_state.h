#pragma once

#include <cstdint>

namespace plovik {

// State of the list view. Main (GUI) thread only: no worker thread reads or writes it.

/// Asks the next render for the end of the list.
inline constexpr int32_t kScrollToEnd = 0x3FFFFFFF;

/// Entry shown in row 1 when the list has five entries or more; any value out of range is
/// brought back into range by the next render.
extern int32_t TopIndex;
/// The list must be redrawn at the next tick.
extern bool RefreshPending;
/// 0 no highlight; 1..4 a row; 12, 23, 34 a half-row place; 100 the highlight is showing
/// and is hidden at the next tick.
extern int32_t FlashTarget;
/// True until the window's first activation has run its one-shot set-up.
extern bool FirstActivation;

}  // namespace plovik
