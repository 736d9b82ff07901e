/*
 * Tests UpdateRowFlash, the tick step that turns the module-level FlashTarget into a show or hide
 * of the highlight box on the surface. A click through HandleClick stores a target, the next tick
 * shows its box and sets FlashTarget to kFlashShowing, and the tick after that hides it and sets
 * it to 0. The box takes its left and width from the rule and its top and height from the target's
 * band, so the bands must be computed before any tick.
 */
#include "view/row_flash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_surface.h"
#include "view/click_copy.h"
#include "view/list_render.h"
#include "view/row_bands.h"
#include "view/view_constants.h"
#include "view/view_state.h"
#include "view_fixture.h"

namespace plovik::viewtest {
namespace {

using FlashCall = RecordingSurface::FlashCall;

// Compares all four fields one by one, so a failed check can print each field.
bool SameBox(const Bounds& a, const Bounds& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

class RowFlashTest : public ViewTest {
 protected:
  // Order matters: HandleClick hits only through computed bands and needs a list to copy from, so
  // the list and bands come before the render.
  void Activate(int32_t n) {
    MakeList(n);
    ComputeRowBands(view_);
    RenderList(view_);
  }
  void ClickAt(int x, int y) {
    view_.pointer = {x, y};
    HandleClick(view_);
  }
  void ExpectShown(std::size_t call, const Bounds& box) const {
    ASSERT_GT(view_.flashes.size(), call);
    EXPECT_TRUE(view_.flashes[call].shown) << "call " << call;
    EXPECT_TRUE(SameBox(view_.flashes[call].box, box))
        << "call " << call << ": box at " << view_.flashes[call].box.left << ","
        << view_.flashes[call].box.top << " " << view_.flashes[call].box.width << "x"
        << view_.flashes[call].box.height;
  }
  void ExpectHidden(std::size_t call) const {
    ASSERT_GT(view_.flashes.size(), call);
    EXPECT_FALSE(view_.flashes[call].shown) << "call " << call;
  }

  // The rule at (16, 16) shifts every band by 16, so row 1's box starts at y = 19.
  RecordingSurface view_{19, {16, 16}};
};

// The cycle is idle, then shown for one tick, then hidden, then idle again; an update with
// FlashTarget at 0 records nothing.
TEST_F(RowFlashTest, ClickedRowIsHighlightedForOneTick) {
  Activate(4);
  UpdateRowFlash(view_);
  EXPECT_TRUE(view_.flashes.empty()) << "idle: nothing to show or hide";

  // y = 61 lies in row 3's band 57..75, which gives the box top 57 = 16 + 41.
  ClickAt(16 + 75, 16 + 45);  // row 3
  ASSERT_EQ(FlashTarget, 3);
  UpdateRowFlash(view_);
  EXPECT_EQ(FlashTarget, kFlashShowing);
  ExpectShown(0, {16, 16 + 41, 150, 19});

  UpdateRowFlash(view_);
  EXPECT_EQ(FlashTarget, 0);
  ExpectHidden(1);

  UpdateRowFlash(view_);
  EXPECT_EQ(view_.flashes.size(), 2u);
}

TEST_F(RowFlashTest, BoxTakesTheRulesLeftAndWidthAndTheBandsTopAndHeight) {
  ComputeRowBands(view_);
  // For target 12 the half-row band starts at 16 + 3 + 9 = 28, so the box is {16, 28, 150, 19};
  // each case starts from an empty record and sets FlashTarget directly.
  const struct {
    int32_t target;
    Bounds box;
  } cases[] = {
      {1, {16, 19, 150, 19}},  {2, {16, 38, 150, 19}},  {3, {16, 57, 150, 19}},
      {4, {16, 76, 150, 19}},  {12, {16, 28, 150, 19}}, {23, {16, 47, 150, 19}},
      {34, {16, 66, 150, 19}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    view_.flashes.clear();
    FlashTarget = c.target;
    UpdateRowFlash(view_);
    ExpectShown(0, c.box);
    EXPECT_EQ(view_.flashes.size(), 1u);
    EXPECT_EQ(FlashTarget, kFlashShowing);
  }
}

// Both clicks run before any tick, so the second overwrites FlashTarget and only row 4 is shown;
// row 4 holds entry ttyD, copied as "/dev/ttyD\n".
TEST_F(RowFlashTest, TwoClicksBeforeATickTheSecondWins) {
  Activate(4);
  ClickAt(16 + 10, 16 + 5);   // row 1
  ClickAt(16 + 10, 16 + 70);  // row 4
  EXPECT_EQ(view_.clipboard.back(), "/dev/ttyD\n");
  UpdateRowFlash(view_);
  ASSERT_EQ(view_.flashes.size(), 1u);
  ExpectShown(0, {16, 16 + 60, 150, 19});
}

// The second click replaces kFlashShowing with 34, so the next tick shows the new box straight
// away with no hide between, and the hide comes one tick later.
TEST_F(RowFlashTest, AClickWhileShowingMovesTheBoxAndKeepsItOneMoreTick) {
  Activate(3);
  ClickAt(16 + 75, 16 + 20);  // half row 12
  UpdateRowFlash(view_);
  ClickAt(16 + 75, 16 + 60);  // half row 34, while the box is up
  EXPECT_EQ(FlashTarget, 34);
  UpdateRowFlash(view_);
  ExpectShown(1, {16, 16 + 50, 150, 19});
  EXPECT_EQ(FlashTarget, kFlashShowing);
  UpdateRowFlash(view_);
  ExpectHidden(2);
  EXPECT_EQ(FlashTarget, 0);
}

// A value that is neither a target nor kFlashShowing is reset to 0 with neither ShowFlash nor
// HideFlash.
TEST_F(RowFlashTest, AValueThatIsNoPlaceIsDroppedWithoutShowing) {
  ComputeRowBands(view_);
  for (int32_t bogus : {-1, 5, 13, 99}) {
    FlashTarget = bogus;
    UpdateRowFlash(view_);
    EXPECT_EQ(FlashTarget, 0) << bogus;
  }
  EXPECT_TRUE(view_.flashes.empty());
}

}  // namespace
}  // namespace plovik::viewtest
