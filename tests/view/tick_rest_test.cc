/*
 * Tests NextTickDelay, which decides how long the view's timer may wait before its next tick. It
 * returns no delay when nothing needs a tick, the full interval when a redraw, a flash or a notice
 * is pending, and the time left until the oldest queued entry is due, clamped to 0..interval, when
 * an entry is queued.
 */
#include "view/tick_rest.h"

#include <gtest/gtest.h>

#include <optional>

#include "view/view_constants.h"

namespace plovik {
namespace {

constexpr int64_t kInterval = 100;
constexpr int64_t kNow = 50'000;

// A notice counts while its time is set, even past its time-out, because only the expire step
// clears it.
TEST(NextTickDelay, RestsOnlyWhenNothingIsQueuedPendingOrShowing) {
  const struct {
    const char* what;
    TickState state;
    std::optional<int64_t> delay;
  } cases[] = {
      {"nothing at all", {}, std::nullopt},
      {"a redraw pending", {.refreshPending = true}, kInterval},
      {"a flash asked for", {.flashTarget = 3}, kInterval},
      {"a half-row flash asked for", {.flashTarget = kHalfRow23}, kInterval},
      {"a flash showing", {.flashTarget = kFlashShowing}, kInterval},
      {"a notice up", {.noticeTime = kNow - 1500}, kInterval},
      {"a notice older than its time-out, not yet put away",
       {.noticeTime = kNow - 5000},
       kInterval},
      {"an entry due now", {.eventQueued = true, .oldestDue = kNow}, 0},
      {"an entry overdue", {.eventQueued = true, .oldestDue = kNow - 700}, 0},
      {"an entry due in 37 ms", {.eventQueued = true, .oldestDue = kNow + 37}, 37},
      {"an entry due in one interval", {.eventQueued = true, .oldestDue = kNow + 100}, kInterval},
      {"an entry due later than one interval",
       {.eventQueued = true, .oldestDue = kNow + 450},
       kInterval},
      {"an entry due soon beside a showing notice",
       {.eventQueued = true, .oldestDue = kNow + 20, .noticeTime = kNow - 10},
       20},
      {"an entry due now beside a pending redraw and a flash",
       {.eventQueued = true, .oldestDue = kNow, .refreshPending = true, .flashTarget = 2},
       0},
      // The ring's oldest due time means nothing once the ring is empty.
      {"a stale due time of an empty ring",
       {.eventQueued = false, .oldestDue = kNow + 10},
       std::nullopt},
  };
  for (const auto& c : cases) {
    // For a queued entry the delay is oldestDue - now clamped to 0..kInterval: due in 37 ms gives
    // 37, 700 ms overdue gives 0, 450 ms ahead gives 100.
    EXPECT_EQ(NextTickDelay(c.state, kNow, kInterval), c.delay) << c.what;
  }
}

}  // namespace
}  // namespace plovik
