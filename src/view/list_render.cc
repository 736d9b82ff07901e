#include "view/list_render.h"

#include <algorithm>
#include <array>
#include <string>

#include "ports/port_list.h"
#include "view/view_constants.h"
#include "view/view_state.h"

namespace plovik {
namespace {

// Captions of the seven text labels, in the order of `kTextLabels`.
using RowCaptions = std::array<std::string, 7>;

constexpr std::array<ListLabel, 7> kTextLabels = {ListLabel::k01, ListLabel::k02, ListLabel::k03,
                                                  ListLabel::k04, ListLabel::k12, ListLabel::k23,
                                                  ListLabel::k34};
constexpr std::size_t kSlot01 = 0;
constexpr std::size_t kSlot02 = 1;
constexpr std::size_t kSlot03 = 2;
constexpr std::size_t kSlot04 = 3;
constexpr std::size_t kSlot12 = 4;
constexpr std::size_t kSlot23 = 5;
constexpr std::size_t kSlot34 = 6;

// Fills `rows` for the current list and returns the value `TopIndex` must take.
int32_t PlaceEntries(const PortNameList& list, RowCaptions& rows) {
  const int32_t n = list.Count();
  switch (n) {
    case 0:
      rows[kSlot02] = kNoSerial;
      rows[kSlot03] = kPortsFound;
      return 0;
    case 1:
      rows[kSlot23] = list[0];
      return 0;
    case 2:
      rows[kSlot02] = list[0];
      rows[kSlot03] = list[1];
      return 0;
    case 3:
      rows[kSlot12] = list[0];
      rows[kSlot23] = list[1];
      rows[kSlot34] = list[2];
      return 0;
    default: {
      // Negative means the top, anything past the last page (kScrollToEnd among them) the end.
      const int32_t top = std::min(std::max(TopIndex, int32_t{0}), n - kVisibleRows);
      rows[kSlot01] = list[top];
      rows[kSlot02] = list[top + 1];
      rows[kSlot03] = list[top + 2];
      rows[kSlot04] = list[top + 3];
      return top;
    }
  }
}

}  // namespace

void RenderList(ListSurface& view) {
  if (!PortList) return;
  const PortNameList& list = *PortList;

  RowCaptions rows;
  rows.fill(kBlank);
  TopIndex = PlaceEntries(list, rows);

  for (std::size_t i = 0; i < kTextLabels.size(); ++i) {
    // A port name is never empty, but a blank label must still be one space.
    view.SetCaption(kTextLabels[i], rows[i].empty() ? std::string(kBlank) : rows[i]);
  }
  view.SetCaption(ListLabel::kUP, TopIndex != 0 ? kArrowUp : kBlank);
  // TopIndex now lies in 0 .. n - 4 (or is 0), so the sum cannot overflow.
  view.SetCaption(ListLabel::kDN, list.Count() > TopIndex + kVisibleRows ? kArrowDown : kBlank);
}

void RenderListIfPending(ListSurface& view) {
  if (!RefreshPending) return;
  RenderList(view);
  RefreshPending = false;
}

}  // namespace plovik
