#include "view/navigation.h"

#include <algorithm>
#include <limits>

#include "facts/port_list_rebuild.h"
#include "ports/port_list.h"
#include "view/view_constants.h"
#include "view/view_state.h"

namespace plovik {
namespace {

// Steps add up between two renders without a bound test, so many Page Downs in a row could in
// principle run a 32-bit TopIndex past its limit. Saturate instead: any value that far out
// already means the top or the end to the render.
void MoveTopIndex(int32_t delta) {
  const int64_t moved = int64_t{TopIndex} + delta;
  TopIndex = static_cast<int32_t>(std::clamp<int64_t>(moved, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

}  // namespace

void HandleKeyDown(uint16_t key) {
  switch (key) {
    case VK_PRIOR:
      MoveTopIndex(-kVisibleRows);
      break;
    case VK_NEXT:
      MoveTopIndex(kVisibleRows);
      break;
    case VK_END:
      TopIndex = kScrollToEnd;
      break;
    case VK_HOME:
      TopIndex = 0;
      break;
    case VK_UP:
      MoveTopIndex(-1);
      break;
    case VK_DOWN:
      MoveTopIndex(1);
      break;
    default:
      return;
  }
  RefreshPending = true;
}

void HandleMouseWheel(int32_t wheelDelta) {
  if (wheelDelta == 0) return;
  MoveTopIndex(wheelDelta < 0 ? 1 : -1);
  RefreshPending = true;
}

void HandleClearList() {
  if (!PortList) return;
  PortList->Clear();
  RefreshPending = true;
}

void HandleScanPorts(const PortRoots& roots) {
  if (!PortList) return;
  TopIndex = kScrollToEnd;
  RebuildPortList(roots);
  RefreshPending = true;
}

}  // namespace plovik
