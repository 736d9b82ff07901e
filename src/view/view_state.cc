#include "view/view_state.h"

namespace plovik {

int32_t TopIndex = kScrollToEnd;
bool RefreshPending = false;
int32_t FlashTarget = 0;
int64_t NoticeTime = 0;
bool FirstActivation = true;

void ResetViewState() {
  TopIndex = kScrollToEnd;
  RefreshPending = false;
  FlashTarget = 0;
  NoticeTime = 0;
  FirstActivation = true;
}

}  // namespace plovik
