/*
 * Turns the laid-out label bounds into pixel bands, then maps pointer positions to place codes and
 * place codes back to bands. ComputeRowBands must run before any lookup can hit, since the shared
 * tables start as empty bands; both lookups take the tables as arguments, so tests can pass their
 * own.
 */
#include "view/row_bands.h"

#include <initializer_list>
#include <utility>

#include "view/view_constants.h"

namespace plovik {

RowBandTable RowBands;
HalfRowBandTable HalfRowBands;

namespace {

// The bottom is inclusive: top 10 and height 4 give rows 10..13, while height 0 gives bottom 9, a
// band that contains nothing.
RowBand MakeBand(int32_t top, int32_t height) { return RowBand{top, top + height - 1, height}; }

bool InHitRange(int32_t coordinate) { return coordinate >= 0 && coordinate <= kMaxHitCoordinate; }

// The first of `candidates` (band, target) whose band contains y, or kNoTarget.
int32_t FirstContaining(int32_t y, std::initializer_list<std::pair<RowBand, int32_t>> candidates) {
  // Candidates are tried in the order given, so where bands overlap the earlier one wins.
  for (const auto& [band, target] : candidates) {
    if (band.Contains(y)) return target;
  }
  return kNoTarget;
}

}  // namespace

void ComputeRowBands(const ListSurface& view) {
  constexpr ListLabel kRows[] = {ListLabel::k01, ListLabel::k02, ListLabel::k03, ListLabel::k04};
  constexpr ListLabel kHalfRows[] = {ListLabel::k12, ListLabel::k23, ListLabel::k34};
  // Slot 0 of each table is never written and stays the empty default band.
  for (std::size_t i = 1; i <= 4; ++i) {
    const Bounds row = view.LabelBounds(kRows[i - 1]);
    RowBands[i] = MakeBand(row.top, row.height);
  }
  for (std::size_t k = 1; k <= 3; ++k) {
    // Example: an upper row with top 40 and a label 30 high give a band from 47, 15 high, ending
    // at 61.
    const Bounds span = view.LabelBounds(kHalfRows[k - 1]);
    // Integer division truncating toward zero, as C++ divides.
    HalfRowBands[k] = MakeBand(RowBands[k].top + span.height / 4, span.height / 2);
  }
}

int32_t ChooseClickTarget(Point pointer, int32_t entryCount, const RowBandTable& rows,
                          const HalfRowBandTable& halfRows, const Bounds& panel) {
  if (!InHitRange(pointer.x) || !InHitRange(pointer.y)) return kNoTarget;

  const int32_t y = pointer.y;
  int32_t target = kNoTarget;
  switch (entryCount) {
    case 0:
      break;
    case 1:
      target = FirstContaining(y, {{halfRows[2], kHalfRow23}});
      break;
    case 2:
      target = FirstContaining(y, {{rows[2], 2}, {rows[3], 3}});
      break;
    case 3:
      target = FirstContaining(
          y, {{halfRows[1], kHalfRow12}, {halfRows[2], kHalfRow23}, {halfRows[3], kHalfRow34}});
      break;
    default:
      // A negative count, like 0, leaves kNoTarget.
      if (entryCount < 0) break;
      target = FirstContaining(y, {{rows[1], 1}, {rows[2], 2}, {rows[3], 3}, {rows[4], 4}});
      break;
  }
  if (target == kNoTarget) return kNoTarget;

  // The rows are clickable over the rule's horizontal extent only. int64 keeps a huge width
  // from overflowing.
  const int64_t panelRight = int64_t{panel.left} + panel.width - 1;
  // Example: left 8 and width 240 accept x from 8 to 247.
  if (pointer.x < panel.left || pointer.x > panelRight) return kNoTarget;
  return target;
}

RowBand TargetBand(int32_t target, const RowBandTable& rows, const HalfRowBandTable& halfRows) {
  switch (target) {
    case 1:
    case 2:
    case 3:
    case 4:
      return rows[static_cast<std::size_t>(target)];
    case kHalfRow12:
    case kHalfRow23:
    case kHalfRow34:
      // 12, 23 and 34 divided by ten give slots 1, 2 and 3.
      return halfRows[static_cast<std::size_t>(target / 10)];
    default:
      return RowBand{};
  }
}

}  // namespace plovik
