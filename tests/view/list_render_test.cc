/*
 * Tests RenderList and RenderListIfPending. RenderList writes all nine captions from the global
 * PortList and TopIndex and settles TopIndex into range; RenderListIfPending renders only when
 * RefreshPending is set and then clears it. No entries put the two empty-list texts in rows 2 and
 * 3. One entry goes to half row 23, two to rows 2 and 3, three to half rows 12, 23 and 34, and
 * four or more to rows 1..4. Every unused label gets a single space, so no written text is empty.
 */
#include "view/list_render.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "recording_surface.h"
#include "view/view_state.h"
#include "view_fixture.h"

namespace plovik::viewtest {
namespace {

using Captions = std::array<std::string, kListLabelCount>;

constexpr int32_t kEnd = kScrollToEnd;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// A single space, the caption every unused label receives.
const std::string _ = " ";
const std::string Up = "\u2191";
const std::string Dn = "\u2193";
const std::string A = "ttyA", B = "ttyB", C = "ttyC", D = "ttyD", E = "ttyE", F = "ttyF",
                  G = "ttyG", H = "ttyH";

// One render: list size, TopIndex beforehand, the expected captions and TopIndex afterwards.
struct RenderCase {
  int32_t n;
  int32_t topIndexBefore;
  // Label01, 02, 03, 04, 12, 23, 34, UP, DN
  Captions expected;
  int32_t topIndexAfter;
};

class RenderListTest : public ViewTest {};

TEST_F(RenderListTest, PlacesEntriesAndArrowsAndSettlesTopIndex) {
  // With four or fewer entries TopIndex always settles to 0. With n of five or more it is clamped
  // to 0..n - 4, and kScrollToEnd becomes n - 4; the up arrow shows above 0 and the down arrow
  // below n - 4. For n = 8, both 5 and kMax clamp to 4, and kMin clamps to 0.
  const RenderCase cases[] = {
      {0, kEnd, {_, "no serial", "ports found", _, _, _, _, _, _}, 0},
      {0, -3, {_, "no serial", "ports found", _, _, _, _, _, _}, 0},
      {1, kEnd, {_, _, _, _, _, A, _, _, _}, 0},
      {1, 5, {_, _, _, _, _, A, _, _, _}, 0},
      {2, kEnd, {_, A, B, _, _, _, _, _, _}, 0},
      {2, -1, {_, A, B, _, _, _, _, _, _}, 0},
      {3, 0, {_, _, _, _, A, B, C, _, _}, 0},
      {3, kEnd, {_, _, _, _, A, B, C, _, _}, 0},
      {4, kEnd, {A, B, C, D, _, _, _, _, _}, 0},
      {4, 2, {A, B, C, D, _, _, _, _, _}, 0},
      {4, -7, {A, B, C, D, _, _, _, _, _}, 0},
      {5, kEnd, {B, C, D, E, _, _, _, Up, _}, 1},
      {5, -4, {A, B, C, D, _, _, _, _, Dn}, 0},
      {5, 1, {B, C, D, E, _, _, _, Up, _}, 1},
      {6, kEnd, {C, D, E, F, _, _, _, Up, _}, 2},
      {6, 1, {B, C, D, E, _, _, _, Up, Dn}, 1},
      {7, 2, {C, D, E, F, _, _, _, Up, Dn}, 2},
      {7, 0, {A, B, C, D, _, _, _, _, Dn}, 0},
      {8, 4, {E, F, G, H, _, _, _, Up, _}, 4},
      {8, 5, {E, F, G, H, _, _, _, Up, _}, 4},
      {8, 3, {D, E, F, G, _, _, _, Up, Dn}, 3},
      {8, kMax, {E, F, G, H, _, _, _, Up, _}, 4},
      {8, kMin, {A, B, C, D, _, _, _, _, Dn}, 0},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " TopIndex=" + std::to_string(c.topIndexBefore));
    MakeList(c.n);
    TopIndex = c.topIndexBefore;
    RecordingSurface view;
    RenderList(view);

    EXPECT_EQ(AllCaptions(view), c.expected);
    EXPECT_EQ(TopIndex, c.topIndexAfter);
    EXPECT_EQ(view.written.size(), static_cast<std::size_t>(kListLabelCount))
        << "every render writes all nine captions";
    for (const std::string& text : view.written) EXPECT_FALSE(text.empty());
  }
}

TEST_F(RenderListTest, NoTextOfAnEarlierRenderSurvives) {
  RecordingSurface view;
  MakeList(8);
  TopIndex = 2;
  RenderList(view);
  ASSERT_EQ(view.Caption(ListLabel::k01), C);

  // Down to one entry: all four rows and both arrows must be blanked again.
  MakeList(1);
  RenderList(view);
  EXPECT_EQ(AllCaptions(view), (Captions{_, _, _, _, _, A, _, _, _}));

  // Three entries fill only half rows, so the next render must also clear those before the
  // empty-list text appears.
  MakeList(3);
  RenderList(view);
  MakeList(0);
  RenderList(view);
  EXPECT_EQ(AllCaptions(view), (Captions{_, "no serial", "ports found", _, _, _, _, _, _}));
}

TEST_F(RenderListTest, AtTheEndTwoDeparturesKeepTheLastPageInView) {
  RecordingSurface view;
  MakeList(8);
  TopIndex = 4;
  RenderList(view);
  // Eight entries at TopIndex 4 show E..H; removing H and A leaves six, and 4 exceeds 6 - 4 = 2,
  // so the render pulls back to D..G.
  PortList->Delete(7);
  PortList->Delete(0);  // B..G remain, six entries
  RenderList(view);
  EXPECT_EQ(AllCaptions(view), (Captions{D, E, F, G, _, _, _, Up, _}));
  EXPECT_EQ(TopIndex, 2);
}

TEST_F(RenderListTest, ShrinkingFromFiveToFourDropsTheArrows) {
  RecordingSurface view;
  MakeList(5);
  TopIndex = 1;
  RenderList(view);
  ASSERT_EQ(view.Caption(ListLabel::kUP), Up);
  // Four entries no longer scroll, so TopIndex 1 settles to 0 and both arrows are blanked.
  PortList->Delete(4);
  RenderList(view);
  EXPECT_EQ(AllCaptions(view), (Captions{A, B, C, D, _, _, _, _, _}));
  EXPECT_EQ(TopIndex, 0);
}

TEST_F(RenderListTest, FirstRenderOfSixPortsShowsTheEnd) {
  // TopIndex still holds its start value, the request for the end.
  RecordingSurface view;
  MakeList(6);
  RenderList(view);
  EXPECT_EQ(AllCaptions(view), (Captions{C, D, E, F, _, _, _, Up, _}));
  EXPECT_EQ(TopIndex, 2);
}

TEST_F(RenderListTest, WithoutAPortListNothingIsWritten) {
  RecordingSurface view;
  RenderList(view);
  EXPECT_TRUE(view.written.empty());
  // Without a list, TopIndex keeps its start value and is not settled.
  EXPECT_EQ(TopIndex, kScrollToEnd);
}

TEST_F(RenderListTest, TheTickRendersOnlyOnRequestAndClearsIt) {
  RecordingSurface view;
  MakeList(2);
  RenderListIfPending(view);
  EXPECT_TRUE(view.written.empty()) << "no request, no caption written";

  RefreshPending = true;
  RenderListIfPending(view);
  EXPECT_FALSE(RefreshPending);
  EXPECT_EQ(view.Caption(ListLabel::k02), A);

  // A change without a request stays off the screen until someone asks.
  view.written.clear();
  PortList->Append("ttyZ");
  RenderListIfPending(view);
  EXPECT_TRUE(view.written.empty());
  // Label12 keeps the blank from the two-entry render, though ttyZ would now go to half row 34.
  EXPECT_EQ(view.Caption(ListLabel::k12), _);

  RefreshPending = true;
  RenderListIfPending(view);
  EXPECT_EQ(view.Caption(ListLabel::k34), "ttyZ");
}

}  // namespace
}  // namespace plovik::viewtest
