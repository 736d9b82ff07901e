#include "view/tick_rest.h"

#include <algorithm>

#include "view/view_constants.h"

namespace plovik {

std::optional<int64_t> NextTickDelay(const TickState& state, int64_t now, int64_t interval) {
  const bool showingOrPending =
      state.refreshPending || state.flashTarget != kNoTarget || state.noticeTime > 0;
  if (!state.eventQueued) {
    if (!showingOrPending) return std::nullopt;
    return interval;
  }
  // An entry is applied by the first tick whose clock reading is not below its due time.
  return std::clamp<int64_t>(state.oldestDue - now, 0, interval);
}

}  // namespace plovik
