#include "watch/title_notice.h"

#include "watch/watch_constants.h"

namespace plovik {

// Constant-initialised, so it holds 0 before any other code of the program runs.
constinit int64_t NoticeTime = 0;

void ShowTitleNotice(WindowTitle& title, ClockFn clock, const char* mark, const std::string& name) {
  title.SetTitle(std::string(mark) + kNoticeSeparator + name);
  NoticeTime = clock();
}

void ExpireTitleNotice(WindowTitle& title, ClockFn clock) {
  if (NoticeTime > 0 && clock() > NoticeTime + kNoticeTimeoutMs) {
    title.SetTitle(kRestingTitle);
    NoticeTime = 0;
  }
}

}  // namespace plovik
