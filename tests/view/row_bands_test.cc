/*
 * Tests that ComputeRowBands reads the label bounds of a surface into the module-level RowBands
 * and HalfRowBands tables, and that ChooseClickTarget and TargetBand then map a client point and
 * an entry count onto one of those bands. The surfaces are RecordingSurface instances laid out for
 * a given line height and rule origin, so every expected edge can be worked out from that layout.
 * The ViewTest fixture resets both tables before and after each test, which the case that computes
 * no bands depends on.
 */
#include "view/row_bands.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_surface.h"
#include "view_fixture.h"

namespace plovik::viewtest {
namespace {

class RowBandsTest : public ViewTest {};

// One layout to check: line height, rule origin, and the expected inclusive top and bottom pixel
// of each band, where bottom = top + h - 1.
struct BandCase {
  int h;
  Point origin;
  // {top, bottom} of rows 1..4, then of half rows 1..3
  int rows[4][2];
  int halfRows[3][2];
};

TEST_F(RowBandsTest, BandsFollowTheLabelsRealBounds) {
  // With h = 19 at origin 0, row i starts at 3 + (i - 1) * 19, so row 2 is 22..40. Half row k
  // shares row k's top but is 38 high, and its band starts a quarter of that (9) lower: 3 + 9 =
  // 12, giving 12..30. For h = 17 the label is 34 high and 34 / 4 truncates to 8, so half row 1 is
  // 11..27.
  const BandCase cases[] = {
      {19, {0, 0}, {{3, 21}, {22, 40}, {41, 59}, {60, 78}}, {{12, 30}, {31, 49}, {50, 68}}},
      {20, {0, 0}, {{3, 22}, {23, 42}, {43, 62}, {63, 82}}, {{13, 32}, {33, 52}, {53, 72}}},
      {17, {0, 0}, {{3, 19}, {20, 36}, {37, 53}, {54, 70}}, {{11, 27}, {28, 44}, {45, 61}}},
      // Before auto-size moved it, the rule stood at (16, 16).
      {19, {16, 16}, {{19, 37}, {38, 56}, {57, 75}, {76, 94}}, {{28, 46}, {47, 65}, {66, 84}}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE("h=" + std::to_string(c.h) + " origin y=" + std::to_string(c.origin.y));
    RecordingSurface view(c.h, c.origin);
    ComputeRowBands(view);
    for (std::size_t i = 1; i <= 4; ++i) {
      // The tables are indexed from 1, and in these cases the third field of each band equals the
      // line height.
      EXPECT_EQ(RowBands[i], (RowBand{c.rows[i - 1][0], c.rows[i - 1][1], c.h})) << "row " << i;
    }
    for (std::size_t k = 1; k <= 3; ++k) {
      EXPECT_EQ(HalfRowBands[k], (RowBand{c.halfRows[k - 1][0], c.halfRows[k - 1][1], c.h}))
          << "half row " << k;
    }
  }
}

// A 39-high label gives 39 / 4 = 9 and 39 / 2 = 19 in integer division, so the bands match those
// of 38-high labels; only the outer two half rows are checked.
TEST_F(RowBandsTest, OddDoubleHeightTruncatesTheQuarterAndTheHalf) {
  // Double-height labels 39 high (one pixel more than 2 x 19): a quarter is 9, a half 19.
  class OddSurface : public RecordingSurface {
   public:
    // Only the height of the three double-height labels changes; their tops and the single rows
    // keep the base layout.
    Bounds LabelBounds(ListLabel label) const override {
      Bounds b = RecordingSurface::LabelBounds(label);
      if (label == ListLabel::k12 || label == ListLabel::k23 || label == ListLabel::k34) {
        b.height = 39;
      }
      return b;
    }
  } view;
  ComputeRowBands(view);
  EXPECT_EQ(HalfRowBands[1], (RowBand{12, 30, 19}));
  EXPECT_EQ(HalfRowBands[3], (RowBand{50, 68, 19}));
}

struct HitCase {
  int h;
  int32_t n;
  int x;
  int y;
  int32_t target;
};

// The rules the table pins down: no entries hit nothing; one entry hits only the middle half row
// (23); two hit rows 2 and 3; three hit half rows 12, 23 and 34; four or more hit rows 1 to 4. A
// point must also lie inside the rule's columns (0..149 here) and inside 0..255 on both axes, or
// the result is 0.
TEST_F(RowBandsTest, ClickTargetByEntryCountAndPosition) {
  const HitCase cases[] = {
      // Empty list: nothing anywhere.
      {19, 0, 75, 40, 0},
      {19, 0, 75, 12, 0},
      {19, 0, 75, 3, 0},
      // One entry, in the middle half-row band 31..49 only.
      {19, 1, 75, 30, 0},
      {19, 1, 75, 31, 23},
      {19, 1, 75, 40, 23},
      {19, 1, 75, 49, 23},
      {19, 1, 75, 50, 0},
      {19, 1, 75, 10, 0},
      {19, 1, 0, 40, 23},
      {19, 1, 149, 40, 23},
      {19, 1, 150, 40, 0},
      // Two entries: rows 2 and 3.
      {19, 2, 75, 21, 0},
      {19, 2, 75, 22, 2},
      {19, 2, 75, 40, 2},
      {19, 2, 75, 41, 3},
      {19, 2, 75, 59, 3},
      {19, 2, 75, 60, 0},
      {19, 2, 75, 5, 0},
      // Three entries: the half-row bands touch without overlapping.
      {19, 3, 75, 5, 0},
      {19, 3, 75, 11, 0},
      {19, 3, 75, 12, 12},
      {19, 3, 75, 30, 12},
      {19, 3, 75, 31, 23},
      {19, 3, 75, 49, 23},
      {19, 3, 75, 50, 34},
      {19, 3, 75, 68, 34},
      {19, 3, 75, 69, 0},
      {19, 3, 75, 78, 0},
      // Four entries and more: the four rows.
      {19, 4, 75, 0, 0},  // on the rule
      {19, 4, 75, 2, 0},  // margin under the rule
      {19, 4, 75, 3, 1},
      {19, 4, 75, 21, 1},
      {19, 4, 75, 22, 2},
      {19, 4, 75, 40, 2},
      {19, 4, 75, 41, 3},
      {19, 4, 75, 59, 3},
      {19, 4, 75, 60, 4},
      {19, 4, 75, 78, 4},
      {19, 4, 75, 79, 0},   // margin under row 4
      {19, 4, 140, 10, 1},  // on the up arrow
      {19, 4, 140, 70, 4},  // on the down arrow
      {19, 4, 150, 10, 0},  // right of the rule
      {19, 4, 200, 70, 0},
      {19, 9, 75, 41, 3},
      {19, 9, 149, 78, 4},
      {19, 9, 150, 78, 0},
      // Outside the client area.
      {19, 4, -1, 10, 0},
      {19, 4, 10, -1, 0},
      {19, 4, -1000, -1000, 0},
      {19, 4, 256, 10, 0},
      {19, 4, 10, 256, 0},
      {19, 1, 256 + 75, 40, 0},
      {19, 4, 75, 256 + 10, 0},
      // Another line height moves every edge.
      {20, 1, 75, 32, 0},
      {20, 1, 75, 33, 23},
      {20, 1, 75, 52, 23},
      {20, 1, 75, 53, 0},
      {20, 2, 75, 22, 0},
      {20, 2, 75, 23, 2},
      {20, 2, 75, 62, 3},
      {20, 2, 75, 63, 0},
      {20, 3, 75, 12, 0},
      {20, 3, 75, 13, 12},
      {20, 3, 75, 32, 12},
      {20, 3, 75, 33, 23},
      {20, 3, 75, 53, 34},
      {20, 3, 75, 72, 34},
      {20, 3, 75, 73, 0},
      {20, 4, 75, 22, 1},
      {20, 4, 75, 23, 2},
      {20, 4, 75, 82, 4},
      {20, 4, 75, 83, 0},
      {20, 6, 150, 30, 0},
      {17, 1, 75, 27, 0},
      {17, 1, 75, 28, 23},
      {17, 1, 75, 44, 23},
      {17, 1, 75, 45, 0},
      {17, 3, 75, 10, 0},
      {17, 3, 75, 11, 12},
      {17, 3, 75, 45, 34},
      {17, 3, 75, 61, 34},
      {17, 3, 75, 62, 0},
      {17, 5, 75, 19, 1},
      {17, 5, 75, 20, 2},
      {17, 5, 75, 70, 4},
      {17, 5, 75, 71, 0},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE("h=" + std::to_string(c.h) + " n=" + std::to_string(c.n) + " at (" +
                 std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    // No origin is given, so the rule sits at (0, 0) and PanelBounds spans x = 0..149.
    RecordingSurface view(c.h);
    ComputeRowBands(view);
    EXPECT_EQ(ChooseClickTarget({c.x, c.y}, c.n, RowBands, HalfRowBands, view.PanelBounds()),
              c.target);
  }
}

// With h = 80 and origin y = -3, rowTop is 0, so rows cover 0..79, 80..159, 160..239 and 240..319.
TEST_F(RowBandsTest, NoCoordinateOutsideZeroTo255HitsEvenWhereBandsReachThere) {
  // A tall line height puts row 4 over y = 240..319, a wide rule over x = -10..389: a point
  // inside the band or the rule but outside 0..255 still hits nothing.
  RecordingSurface view(80, {-10, -3});
  ComputeRowBands(view);
  // Passed in place of PanelBounds so that the rule alone never rejects x = -1 or x = 256; only
  // the 0..255 limit does.
  const Bounds wideRule{-10, -3, 400, 1};
  const struct {
    int x;
    int y;
    int32_t target;
  } cases[] = {
      {0, 0, 1},    {-1, 0, 0},   {255, 0, 1},  {256, 0, 0},  {10, 239, 3},
      {10, 240, 4}, {10, 255, 4}, {10, 256, 0}, {10, 300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(ChooseClickTarget({c.x, c.y}, 4, RowBands, HalfRowBands, wideRule), c.target);
  }
}

// No ComputeRowBands call here: the default bands the fixture leaves in both tables match no point
// for any entry count.
TEST_F(RowBandsTest, BeforeTheBandsAreComputedNothingIsHit) {
  RecordingSurface view;
  for (int32_t n : {1, 2, 3, 4}) {
    for (int y : {0, 3, 12, 40, 78}) {
      EXPECT_EQ(ChooseClickTarget({75, y}, n, RowBands, HalfRowBands, view.PanelBounds()), 0);
    }
  }
}

// TargetBand returns RowBands[t] for targets 1 to 4, HalfRowBands[1..3] for 12, 23 and 34, and an
// empty RowBand for any other value.
TEST_F(RowBandsTest, EachTargetCoversItsBand) {
  RecordingSurface view;
  ComputeRowBands(view);
  EXPECT_EQ(TargetBand(1, RowBands, HalfRowBands), (RowBand{3, 21, 19}));
  EXPECT_EQ(TargetBand(4, RowBands, HalfRowBands), (RowBand{60, 78, 19}));
  EXPECT_EQ(TargetBand(12, RowBands, HalfRowBands), (RowBand{12, 30, 19}));
  EXPECT_EQ(TargetBand(23, RowBands, HalfRowBands), (RowBand{31, 49, 19}));
  EXPECT_EQ(TargetBand(34, RowBands, HalfRowBands), (RowBand{50, 68, 19}));
  // Values next to valid targets, such as 5 and 13, and zero or negative values all fall to the
  // empty band.
  for (int32_t other : {0, -1, 5, 10, 13, 40, 100}) {
    EXPECT_EQ(TargetBand(other, RowBands, HalfRowBands), RowBand{}) << other;
  }
}

}  // namespace
}  // namespace plovik::viewtest
