/*
 * Tests the keyboard, wheel and command handlers that move the list view. The handlers only change
 * the global TopIndex and set RefreshPending. The scroll position stays raw, possibly out of range
 * or saturated at the int32 limits, until the next tick's RenderListIfPending clamps it to 0..n -
 * 4 and redraws. So several presses in one tick add up on the raw value, while a redraw between
 * presses clamps first. The clear and scan commands empty or rebuild the global PortList, and both
 * do nothing before a port list exists.
 */
#include "view/navigation.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "recording_surface.h"
#include "support/fake_tty_tree.h"
#include "view/list_render.h"
#include "view/view_constants.h"
#include "view/view_state.h"
#include "view_fixture.h"

namespace plovik::viewtest {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// Used only as one more key that must not move the view.
constexpr uint16_t kShift = 16;

class NavigationTest : public ViewTest {
 protected:
  // A tick's redraw stage.
  void Tick() { RenderListIfPending(view_); }

  // With five entries or more: rows 1..4 hold entries first..first+3 and the arrows tell
  // whether entries are hidden above or below.
  void ExpectShowsFrom(int32_t first) const {
    // n - 4 is the last valid first entry, so the down arrow shows only while entries remain below
    // row 4.
    const int32_t n = PortList->Count();
    EXPECT_EQ(view_.Caption(ListLabel::k01), EntryName(first));
    EXPECT_EQ(view_.Caption(ListLabel::k02), EntryName(first + 1));
    EXPECT_EQ(view_.Caption(ListLabel::k03), EntryName(first + 2));
    EXPECT_EQ(view_.Caption(ListLabel::k04), EntryName(first + 3));
    EXPECT_EQ(view_.Caption(ListLabel::kUP), first > 0 ? kArrowUp : kBlank);
    EXPECT_EQ(view_.Caption(ListLabel::kDN), first < n - 4 ? kArrowDown : kBlank);
  }

  RecordingSurface view_;
};

struct KeyCase {
  const char* what;
  int32_t n;
  int32_t start;
  std::vector<uint16_t> keys;  // all pressed within one tick
  int32_t raw;                 // TopIndex before the redraw
  int32_t shown;               // first entry in view after it
};

TEST_F(NavigationTest, KeysMoveTheViewAtTheNextRedraw) {
  // Up and Down step one, Page Up and Page Down step four, Home sets 0 and End sets kScrollToEnd,
  // all without clamping. With ten entries the redraw clamps to 0..6, so Down from 6 leaves 7 and
  // shows 6, and Page Down from 4 leaves 8 and shows 6. Steps saturate at the int32 limits, and
  // kScrollToEnd plus one still renders as the end.
  const KeyCase cases[] = {
      {"Down at the end", 10, 6, {VK_DOWN}, 7, 6},
      {"Down", 10, 2, {VK_DOWN}, 3, 3},
      {"Up", 10, 6, {VK_UP}, 5, 5},
      {"Up at the top", 10, 0, {VK_UP}, -1, 0},
      {"Page Up near the top", 10, 2, {VK_PRIOR}, -2, 0},
      {"Page Up at the top", 10, 0, {VK_PRIOR}, -4, 0},
      {"Page Up", 10, 5, {VK_PRIOR}, 1, 1},
      {"Page Down", 10, 1, {VK_NEXT}, 5, 5},
      {"Page Down past the end", 10, 4, {VK_NEXT}, 8, 6},
      {"End", 10, 0, {VK_END}, kScrollToEnd, 6},
      {"Home", 10, 6, {VK_HOME}, 0, 0},
      {"two Ups in one tick", 10, 5, {VK_UP, VK_UP}, 3, 3},
      {"Up then Down in one tick at the top", 10, 0, {VK_UP, VK_DOWN}, 0, 0},
      {"Down after End before the redraw", 10, 0, {VK_END, VK_DOWN}, kScrollToEnd + 1, 6},
      {"Home then Page Down", 10, 6, {VK_HOME, VK_NEXT}, 4, 4},
      {"Page Down at the saturation limit", 10, kMax - 1, {VK_NEXT}, kMax, 6},
      {"Page Up at the saturation limit", 10, kMin + 2, {VK_PRIOR}, kMin, 0},
      {"saturated, then back", 10, kMax, {VK_NEXT, VK_UP}, kMax - 1, 6},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    MakeList(c.n);
    TopIndex = c.start;
    RefreshPending = false;
    for (uint16_t key : c.keys) HandleKeyDown(key);
    EXPECT_EQ(TopIndex, c.raw);
    // Every navigation key asks for a redraw, even one that ends where it started.
    EXPECT_TRUE(RefreshPending);
    Tick();
    EXPECT_EQ(TopIndex, c.shown);
    ExpectShowsFrom(c.shown);
  }
}

TEST_F(NavigationTest, UpThenDownInSeparateTicksEndsOneDown) {
  // The redraw between the two presses has already turned -1 into 0.
  MakeList(10);
  TopIndex = 0;
  HandleKeyDown(VK_UP);
  Tick();
  HandleKeyDown(VK_DOWN);
  Tick();
  EXPECT_EQ(TopIndex, 1);
  ExpectShowsFrom(1);
}

TEST_F(NavigationTest, OtherKeysChangeNothingAndAskForNoRedraw) {
  // 289 is VK_PRIOR + 256: a key code must not be cut to its low byte.
  const uint16_t others[] = {VK_LEFT, VK_RIGHT, kShift, 0, 13, 32, 37, 41, 289, 0xFFFF};
  MakeList(10);
  for (uint16_t key : others) {
    SCOPED_TRACE(key);
    TopIndex = 3;
    RefreshPending = false;
    HandleKeyDown(key);
    EXPECT_EQ(TopIndex, 3);
    EXPECT_FALSE(RefreshPending);
  }
}

TEST_F(NavigationTest, ShortListsRedrawOnEveryKeyWithoutMoving) {
  // Lists of four or fewer entries cannot scroll: each key still sets RefreshPending and the
  // redraw writes captions, but they match the earlier render and TopIndex stays 0.
  for (int32_t n : {0, 1, 3, 4}) {
    MakeList(n);
    TopIndex = 0;
    RefreshPending = true;
    Tick();
    const auto before = AllCaptions(view_);
    for (uint16_t key : {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_UP, VK_DOWN}) {
      SCOPED_TRACE("n=" + std::to_string(n) + " key=" + std::to_string(key));
      view_.written.clear();
      HandleKeyDown(key);
      EXPECT_TRUE(RefreshPending);
      Tick();
      EXPECT_FALSE(view_.written.empty()) << "the key caused a redraw";
      EXPECT_EQ(AllCaptions(view_), before);
      EXPECT_EQ(TopIndex, 0);
    }
  }
}

TEST_F(NavigationTest, WheelStepsOneEntryPerEvent) {
  const struct {
    int32_t delta;
    int32_t raw;
  } cases[] = {{-120, 4}, {-240, 4}, {-1, 4}, {kMin, 4}, {120, 2}, {240, 2}, {kMax, 2}};
  MakeList(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta);
    TopIndex = 3;
    RefreshPending = false;
    HandleMouseWheel(c.delta);
    EXPECT_EQ(TopIndex, c.raw);
    EXPECT_TRUE(RefreshPending);
    Tick();
    ExpectShowsFrom(c.raw);
  }
}

TEST_F(NavigationTest, ZeroWheelDeltaDoesNothing) {
  MakeList(10);
  TopIndex = 3;
  HandleMouseWheel(0);
  EXPECT_EQ(TopIndex, 3);
  EXPECT_FALSE(RefreshPending);
  Tick();
  EXPECT_TRUE(view_.written.empty());
}

TEST_F(NavigationTest, WheelStepsAddUpWithinATick) {
  MakeList(10);
  TopIndex = 6;
  for (int i = 0; i < 3; ++i) HandleMouseWheel(-120);
  // Three downward events lift the raw value from 6 to 9; one upward event brings it to 8, and the
  // redraw clamps it to 6 for ten entries.
  EXPECT_EQ(TopIndex, 9);
  HandleMouseWheel(120);
  Tick();
  ExpectShowsFrom(6);
}

TEST_F(NavigationTest, ClearListShowsTheEmptyViewThenANewPortAlone) {
  MakeList(6);
  TopIndex = 1;
  RefreshPending = true;
  Tick();
  HandleClearList();
  EXPECT_EQ(PortList->Count(), 0);
  EXPECT_EQ(TopIndex, 1) << "clearing leaves the scroll position to the redraw";
  EXPECT_TRUE(RefreshPending);
  Tick();
  EXPECT_EQ(view_.Caption(ListLabel::k02), kNoSerial);
  EXPECT_EQ(view_.Caption(ListLabel::k03), kPortsFound);
  EXPECT_EQ(view_.Caption(ListLabel::k01), kBlank);
  EXPECT_EQ(view_.Caption(ListLabel::kUP), kBlank);
  EXPECT_EQ(TopIndex, 0);

  // A port plugged in afterwards is the only one listed.
  PortList->Append("ttyUSB0");
  RefreshPending = true;
  Tick();
  // A single entry goes to half row 23, and row 2 returns to blank.
  EXPECT_EQ(view_.Caption(ListLabel::k23), "ttyUSB0");
  EXPECT_EQ(view_.Caption(ListLabel::k02), kBlank);
}

TEST_F(NavigationTest, ClearListBeforeThePortListExistsDoesNothing) {
  HandleClearList();
  EXPECT_FALSE(PortList.has_value());
  EXPECT_FALSE(RefreshPending);
}

// Six USB adapters in the class directory, in an order the scan has to sort.
class ScanPortsCommandTest : public NavigationTest {
 protected:
  void SetUp() override {
    NavigationTest::SetUp();
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM1", "ttyUSB0", "ttyACM0", "ttyUSB1"}) {
      tree_.AddClassEntry(name, testing::Driver::kDirectory);
      tree_.AddNodeLink(name, "/dev/null");
    }
  }

  testing::FakeTtyTree tree_;
};

TEST_F(ScanPortsCommandTest, AfterClearListRestoresTheSortedListAndShowsItsEnd) {
  // The three entries made here are not in the tree, so after clearing, the scan finds only the
  // six class entries.
  MakeList(3);
  TopIndex = 0;
  HandleClearList();
  Tick();
  HandleScanPorts(tree_.Roots());
  // ttyUSB2 sorts before ttyUSB10, so number suffixes are ordered by value, not character by
  // character.
  EXPECT_EQ(PortList->Names(), (std::vector<std::string>{"ttyACM0", "ttyACM1", "ttyUSB0", "ttyUSB1",
                                                         "ttyUSB2", "ttyUSB10"}));
  EXPECT_EQ(TopIndex, kScrollToEnd);
  EXPECT_TRUE(RefreshPending);
  Tick();
  // Six entries settle to 6 - 4 = 2, so rows 1..4 show ttyUSB0 through ttyUSB10 with only the up
  // arrow.
  EXPECT_EQ(TopIndex, 2);
  EXPECT_EQ(view_.Caption(ListLabel::k01), "ttyUSB0");
  EXPECT_EQ(view_.Caption(ListLabel::k04), "ttyUSB10");
  EXPECT_EQ(view_.Caption(ListLabel::kUP), kArrowUp);
  EXPECT_EQ(view_.Caption(ListLabel::kDN), kBlank);
}

TEST_F(ScanPortsCommandTest, BeforeThePortListExistsDoesNothing) {
  TopIndex = 3;
  // The list, TopIndex and RefreshPending all stay untouched.
  HandleScanPorts(tree_.Roots());
  EXPECT_FALSE(PortList.has_value());
  EXPECT_EQ(TopIndex, 3);
  EXPECT_FALSE(RefreshPending);
}

}  // namespace
}  // namespace plovik::viewtest
