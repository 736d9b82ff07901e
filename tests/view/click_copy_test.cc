/*
 * Tests the left-click and middle-click copy handlers. A click places the pointer on a
 * RecordingSurface and picks a row band or half-row band from the list's current count. The
 * handler then copies the path of the port whose caption sits there and sets FlashTarget to that
 * place's two-digit code. The cases rely on 19-pixel rows from y = 3 (row 1 at 3..21 through row 4
 * at 60..78) and half rows from y = 12, across x 0..149. A copy needs a port list, a caption found
 * on the surface, a caption equal to a listed name and a clipboard that accepts the text; if any
 * of these fails, the clipboard stays empty and FlashTarget is untouched.
 */
#include "view/click_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_surface.h"
#include "support/fake_tty_tree.h"
#include "view/list_render.h"
#include "view/row_bands.h"
#include "view/view_constants.h"
#include "view/view_state.h"
#include "view_fixture.h"

namespace plovik::viewtest {
namespace {

class ClickTest : public ViewTest {
 protected:
  // First activation: the list exists and the bands are taken from the layout.
  void Activate(int32_t n) {
    MakeList(n);
    // Bands must exist before any click; tests that skip Activate call ComputeRowBands themselves.
    ComputeRowBands(view_);
  }
  void Render() { RenderList(view_); }
  void ClickAt(int x, int y) {
    view_.pointer = {x, y};
    HandleClick(view_);
  }

  RecordingSurface view_;
};

// Place codes 1..4 are the full rows and 12, 23, 34 the half rows spanning two rows; each maps to
// "Label" plus two digits, so 1 becomes Label01.
TEST_F(ClickTest, LabelNamesCarryTwoDigitPlaceCodes) {
  EXPECT_EQ(TargetLabelName(1), "Label01");
  EXPECT_EQ(TargetLabelName(4), "Label04");
  EXPECT_EQ(TargetLabelName(12), "Label12");
  EXPECT_EQ(TargetLabelName(23), "Label23");
  EXPECT_EQ(TargetLabelName(34), "Label34");
}

TEST_F(ClickTest, CopiesTheDevicePathOfTheClickedRow) {
  // Traced layout: one entry shows in half row 23 (y 31..49), two in rows 2 and 3, three in half
  // rows 12, 23, 34, and four or more in rows 1..4. So {8, 3, 50} hits row 3, which shows entry 3
  // + 2 = ttyF, and with kScrollToEnd eight entries start at 4, so row 2 at y = 30 also shows
  // ttyF.
  const struct {
    int32_t n;
    int32_t topIndex;
    int y;
    const char* copied;
    int32_t target;
  } cases[] = {
      {1, 0, 40, "/dev/ttyA\n", 23},
      {2, 0, 30, "/dev/ttyA\n", 2},
      {2, 0, 50, "/dev/ttyB\n", 3},
      {3, 0, 12, "/dev/ttyA\n", 12},
      {3, 0, 40, "/dev/ttyB\n", 23},
      {3, 0, 68, "/dev/ttyC\n", 34},
      {4, 0, 3, "/dev/ttyA\n", 1},
      {5, 0, 10, "/dev/ttyA\n", 1},
      {5, 0, 78, "/dev/ttyD\n", 4},
      // After scrolling, row 3 copies whichever entry it shows.
      {8, 3, 50, "/dev/ttyF\n", 3},
      {8, kScrollToEnd, 30, "/dev/ttyF\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " y=" + std::to_string(c.y));
    // Clipboard and FlashTarget persist across iterations, so each case clears them and checks
    // only its own click.
    view_.clipboard.clear();
    FlashTarget = 0;
    Activate(c.n);
    TopIndex = c.topIndex;
    Render();
    // x = 75 lies inside every band's 150-pixel width.
    ClickAt(75, c.y);
    EXPECT_EQ(view_.clipboard, std::vector<std::string>{c.copied});
    EXPECT_EQ(FlashTarget, c.target);
  }
}

TEST_F(ClickTest, ArrowLabelsCopyTheirRowsPort) {
  Activate(6);
  TopIndex = 1;
  Render();
  // Six entries with TopIndex 1 show ttyB..ttyE with both arrows; the arrows lie inside rows 1 and
  // 4, so a click on each copies the entry its row shows.
  ASSERT_EQ(view_.Caption(ListLabel::kUP), kArrowUp);
  const Bounds up = view_.LabelBounds(ListLabel::kUP);
  const Bounds down = view_.LabelBounds(ListLabel::kDN);
  ClickAt(up.left + 2, up.top + 5);
  ClickAt(down.left + 2, down.top + 5);
  EXPECT_EQ(view_.clipboard, (std::vector<std::string>{"/dev/ttyB\n", "/dev/ttyE\n"}));
}

TEST_F(ClickTest, MissesCopyNothingAndDoNotFlash) {
  Activate(4);
  Render();
  // Misses: the rule above row 1 (y 0 and 2), the pixel below row 4, x = 150 and beyond, and
  // negative coordinates.
  const struct {
    int x;
    int y;
  } misses[] = {{75, 0}, {75, 2}, {75, 79}, {150, 10}, {149 + 40, 40}, {-1, 10}, {75, -5}};
  for (const auto& p : misses) ClickAt(p.x, p.y);
  EXPECT_TRUE(view_.clipboard.empty());
  EXPECT_EQ(FlashTarget, 0);
}

TEST_F(ClickTest, EmptyListCopiesNothingAnywhere) {
  Activate(0);
  Render();
  for (int y = -2; y <= 90; ++y) ClickAt(75, y);
  EXPECT_TRUE(view_.clipboard.empty());
  EXPECT_EQ(FlashTarget, 0);
}

TEST_F(ClickTest, OnlyACaptionThatIsAListedPortIsCopied) {
  // Between a change of the list and the next redraw a label may still show a blank, the
  // empty-list text or a port that has gone.
  struct Stale {
    const char* what;
    int32_t renderedWith;
    int32_t clickedWith;
    int y;
  };
  // Bands follow the list's count at click time, not the rendered one: with one entry drawn and
  // two now listed, y = 30 falls in row 2, whose caption is still the blank.
  const Stale cases[] = {
      {"blank row 2 of a one-entry view, list now two", 1, 2, 30},
      {"\"no serial\" of the empty view, list now two", 0, 2, 30},
      {"\"ports found\" of the empty view, list now five", 0, 5, 50},
      {"blank half row of a four-entry view, list now three", 4, 3, 12},
  };
  for (const Stale& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(c.renderedWith);
    Render();
    // Changing the list without rendering leaves the old captions on the surface.
    MakeList(c.clickedWith);
    ClickAt(75, c.y);
    EXPECT_TRUE(view_.clipboard.empty());
    EXPECT_EQ(FlashTarget, 0);
  }
}

TEST_F(ClickTest, ADepartedPortStillShownIsNotCopied) {
  Activate(5);
  TopIndex = 0;
  Render();  // ttyA..ttyD
  // Four entries remain, so rows 1..4 still apply, but ttyA no longer matches a listed name.
  PortList->Delete(0);
  ClickAt(75, 10);  // row 1 still shows ttyA
  EXPECT_TRUE(view_.clipboard.empty());
  ClickAt(75, 30);  // row 2 shows ttyB, which is still listed
  EXPECT_EQ(view_.clipboard, std::vector<std::string>{"/dev/ttyB\n"});
  EXPECT_EQ(FlashTarget, 2);
}

TEST_F(ClickTest, CaptionMustMatchAnEntryExactly) {
  Activate(2);
  Render();
  // Each caption differs from ttyA only by case, spacing, a newline or length, and row 2 of a
  // two-entry view is a copy place, so only the exact-match rule rejects them.
  for (const char* near : {"TTYA", "ttyA ", " ttyA", "ttyA\n", "tty", ""}) {
    view_.ForceCaption(ListLabel::k02, near);
    ClickAt(75, 30);
  }
  EXPECT_TRUE(view_.clipboard.empty());
  EXPECT_EQ(FlashTarget, 0);
}

TEST_F(ClickTest, RefusedClipboardDoesNotFlash) {
  Activate(4);
  Render();
  // A refused copy keeps FlashTarget as it was, checked both from 0 and from kFlashShowing.
  view_.refuseClipboard = true;
  ClickAt(75, 30);
  EXPECT_EQ(FlashTarget, 0);
  FlashTarget = kFlashShowing;
  ClickAt(75, 50);
  EXPECT_EQ(FlashTarget, kFlashShowing) << "a failed copy leaves the flash state as it was";
}

TEST_F(ClickTest, MissingLabelCopiesNothing) {
  // A surface whose caption lookup always fails; bands and captions are otherwise normal, so the
  // empty clipboard comes from the failed lookup alone.
  class NoLabels : public RecordingSurface {
   public:
    std::optional<std::string> FindCaption(std::string_view) const override { return std::nullopt; }
  } view;
  MakeList(4);
  ComputeRowBands(view);
  RenderList(view);
  view.pointer = {75, 30};
  HandleClick(view);
  EXPECT_TRUE(view.clipboard.empty());
  EXPECT_EQ(FlashTarget, 0);
}

TEST_F(ClickTest, BeforeThePortListExistsAClickDoesNothing) {
  // PortList was never made here, so even a caption that looks like a port name is not copied.
  ComputeRowBands(view_);
  view_.ForceCaption(ListLabel::k02, "ttyA");
  ClickAt(75, 30);
  EXPECT_TRUE(view_.clipboard.empty());
  EXPECT_EQ(FlashTarget, 0);
}

TEST_F(ClickTest, ANewCountPicksTheBandsBeforeTheRedraw) {
  // Four shown, then one more arrives: the row bands still apply and row 3 is copied as shown.
  Activate(4);
  Render();
  PortList->Append("ttyUSB0");
  // Five entries still use the four-row bands, and row 3's rendered caption ttyC is still listed.
  ClickAt(75, 50);
  EXPECT_EQ(view_.clipboard, std::vector<std::string>{"/dev/ttyC\n"});
  EXPECT_EQ(FlashTarget, 3);
}

// The middle click picks its row exactly as the left click does, and copies the port's
// stable path instead of its node.
class MiddleClickTest : public ClickTest {
 protected:
  // Passes the fake tree's roots so stable links and nodes are looked up in the fake tree.
  void MiddleClickAt(int x, int y) {
    view_.pointer = {x, y};
    HandleMiddleClick(view_, tree_.Roots());
  }
  // Creates the serial directory and the folder below it, then a relative link two levels up to
  // the port's node in the device directory; folder is given as serial/by-id or serial/by-path.
  void Link(const std::string& folder, const std::string& name, const std::string& port) {
    FakeTree::MakeDir(tree_.DevDir() + "serial");
    FakeTree::MakeDir(tree_.DevDir() + folder);
    FakeTree::Symlink("../../" + port, tree_.DevDir() + folder + "/" + name);
  }

  using FakeTree = plovik::testing::FakeTtyTree;
  FakeTree tree_;
};

TEST_F(MiddleClickTest, CopiesByIdElseByPathElseTheNodeAndFlashesTheRow) {
  // Only entries 0..3 get node files. ttyB has both kinds of link and the by-id one wins, ttyC has
  // only a by-path link, and ttyD has none, so its node path is copied; unlike the left click,
  // every copied path is rooted at the tree's DevDir.
  for (int32_t i = 0; i < 4; ++i) tree_.AddNodeFile(EntryName(i), 0666);
  Link("serial/by-id", "usb-Maker_Board_42-if00", "ttyB");
  Link("serial/by-path", "pci-0:1.0-usb-0:2:1.0", "ttyB");
  Link("serial/by-path", "pci-0:1.0-usb-0:3:1.0", "ttyC");
  Activate(4);
  Render();
  const std::string dev = tree_.DevDir();
  const struct {
    int y;
    std::string copied;
    int32_t target;
  } cases[] = {
      {30, dev + "serial/by-id/usb-Maker_Board_42-if00\n", 2},
      {50, dev + "serial/by-path/pci-0:1.0-usb-0:3:1.0\n", 3},
      {70, dev + "ttyD\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    view_.clipboard.clear();
    MiddleClickAt(75, c.y);
    EXPECT_EQ(view_.clipboard, std::vector<std::string>{c.copied});
    EXPECT_EQ(FlashTarget, c.target);
  }
}

TEST_F(MiddleClickTest, CopiesNothingWhereALeftClickCopiesNothing) {
  // Same stale setup as the left-click test: five drawn, entry 0 deleted, so row 1 still shows the
  // departed ttyA.
  Activate(5);
  TopIndex = 0;
  Render();  // ttyA..ttyD
  PortList->Delete(0);
  const struct {
    const char* what;
    int x;
    int y;
  } misses[] = {
      {"the rule", 75, 0},
      {"below the rows", 75, 79},
      {"right of the rule", 150, 30},
      {"a departed port still shown", 75, 10},
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.what);
    MiddleClickAt(m.x, m.y);
    EXPECT_TRUE(view_.clipboard.empty());
    EXPECT_EQ(FlashTarget, 0);
  }
  // The refused copy and the missing list are checked after the misses, while FlashTarget is still
  // 0.
  view_.refuseClipboard = true;
  MiddleClickAt(75, 30);
  EXPECT_EQ(FlashTarget, 0) << "a refused copy does not flash";
  PortList.reset();
  view_.refuseClipboard = false;
  MiddleClickAt(75, 30);
  EXPECT_TRUE(view_.clipboard.empty()) << "nothing before the port list exists";
}

}  // namespace
}  // namespace plovik::viewtest
