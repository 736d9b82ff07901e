#pragma once

#include <cstdint>
#include <optional>

namespace plovik {

/// What the refresh tick still has to do, as it stands between two ticks.
struct TickState {
  /// The event ring holds an entry, and the oldest entry's due time.
  bool eventQueued = false;
  int64_t oldestDue = 0;
  /// `RefreshPending` and `FlashTarget` of the view state, and the title notice's `NoticeTime`.
  bool refreshPending = false;
  int32_t flashTarget = 0;
  int64_t noticeTime = 0;
};

/// How long the tick may wait before it runs again, in milliseconds from `now` (a reading of
/// the millisecond clock). Nothing (the tick may rest until something wakes it) when no
/// event is queued, no redraw is pending, no flash is asked for or showing and no notice is
/// up. Otherwise `interval`, shortened to the oldest queued entry's due time when that comes
/// sooner: 0 when it is due already.
std::optional<int64_t> NextTickDelay(const TickState& state, int64_t now, int64_t interval);

}  // namespace plovik
