#pragma once

#include <cstdint>
#include <string>

#include "os/clock.h"
#include "watch/window_title.h"

namespace plovik {

/// Millisecond-clock reading when the title notice was set; 0 while the resting title shows.
/// GUI thread only.
extern int64_t NoticeTime;

/// Puts the notice `mark`, kNoticeSeparator, `name` in the title and sets `NoticeTime` to a
/// fresh `clock` reading.
void ShowTitleNotice(WindowTitle& title, ClockFn clock, const char* mark, const std::string& name);

/// Last stage of the refresh tick (GUI thread only). Once a title notice has been up for
/// strictly more than kNoticeTimeoutMs, puts the resting title back and clears
/// `NoticeTime`; otherwise does nothing.
void ExpireTitleNotice(WindowTitle& title, ClockFn clock = MilliClock);

}  // namespace plovik
