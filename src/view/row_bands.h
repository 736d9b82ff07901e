#pragma once

#include <array>
#include <cstdint>

#include "view/list_surface.h"

namespace plovik {

/// One horizontal strip of the client area. `bottom` is the last pixel row, inclusive, and
/// always `top + height - 1`. The default strip is empty: it contains no y at all.
struct RowBand {
  int32_t top = 0;
  int32_t bottom = -1;
  int32_t height = 0;

  bool Contains(int32_t y) const { return top <= y && y <= bottom; }
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

/// Bands indexed from 1 as the place codes count them; slot 0 is unused and stays empty.
/// `RowBandTable` holds rows 1..4, `HalfRowBandTable` the half-row places 1..3 (the middle
/// half of the double-height labels 12, 23, 34: code / 10 gives the index).
using RowBandTable = std::array<RowBand, 5>;
using HalfRowBandTable = std::array<RowBand, 4>;

/// Written once by `ComputeRowBands` at the first activation; main thread only. Empty until
/// then, so no click hits anything before the window has been laid out.
extern RowBandTable RowBands;
extern HalfRowBandTable HalfRowBands;

/// Records the bands from the bounds the row labels and the double-height labels really have
/// after layout: a row band is its label's extent, a half-row band starts a quarter of the
/// double-height label below the top of its upper row and is half that label high.
void ComputeRowBands(const ListSurface& view);

/// The click target for a pointer at `pointer` (client coordinates) over a list of
/// `entryCount` entries: 1..4 for a row, 12/23/34 for a half-row place, 0 for nothing. Only
/// the bands where that many entries are shown are tested, the first containing y deciding;
/// x must lie within the extent of `panel`; a coordinate outside 0..255 hits nothing.
int32_t ChooseClickTarget(Point pointer, int32_t entryCount, const RowBandTable& rows,
                          const HalfRowBandTable& halfRows, const Bounds& panel);

/// The band that the target code `target` (1..4, 12, 23 or 34) covers, or an empty band for
/// any other value.
RowBand TargetBand(int32_t target, const RowBandTable& rows, const HalfRowBandTable& halfRows);

}  // namespace plovik
