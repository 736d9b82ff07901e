#pragma once

// Tests and benchmarks run many program starts in one process; this puts the module-level
// view state, and the title notice's time, back between them.

#include <cstdint>

#include "view/view_state.h"
#include "watch/title_notice.h"

namespace plovik {

namespace view_state_detail {

struct ViewStateValues {
  int32_t topIndex = TopIndex;
  bool refreshPending = RefreshPending;
  int32_t flashTarget = FlashTarget;
  int64_t noticeTime = NoticeTime;
  bool firstActivation = FirstActivation;
};

// Read while the test program is being initialised, before any test runs. The view variables
// have constant initialisers, so they already hold their start values then.
inline const ViewStateValues kAtProgramStart{};

}  // namespace view_state_detail

/// Puts every view variable back to the value it had when the program started.
inline void ResetViewState() {
  const view_state_detail::ViewStateValues& start = view_state_detail::kAtProgramStart;
  TopIndex = start.topIndex;
  RefreshPending = start.refreshPending;
  FlashTarget = start.flashTarget;
  NoticeTime = start.noticeTime;
  FirstActivation = start.firstActivation;
}

}  // namespace plovik
