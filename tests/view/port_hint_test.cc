/*
 * Tests HintAt, which builds the tooltip lines for a point on the list view from a FactContext
 * read anew on each call and reports, through its Bounds argument, the area the tooltip belongs
 * to. Over a port's place, the lines describe that port, list its stable links and end with what a
 * middle click copies, and the area is that row or half row. Over a place where no listed port
 * shows, the area shrinks to the blank rows around the pointer. The lines then explain departures,
 * USB devices without a port and unlisted ports, or else say every port is listed. Before a port
 * list exists the hint is empty.
 */
#include "view/port_hint.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ports/serial_port.h"
#include "recording_surface.h"
#include "support/fake_tty_tree.h"
#include "support/fake_usb_bus.h"
#include "view/click_copy.h"
#include "view/list_render.h"
#include "view/row_bands.h"
#include "view/view_state.h"
#include "view_fixture.h"
#include "words/departure_lines.h"

namespace plovik::viewtest {
namespace {

using plovik::testing::Driver;
using plovik::testing::FakeTtyTree;
using plovik::testing::TypeAttr;
using Lines = std::vector<std::string>;

// The whole hint when nothing departed, portless or unlisted is found.
constexpr const char* kEveryPortListed = "every serial port with a driver is listed";

/// The view over a fake system in which each list entry ttyA, ttyB, ... is a USB-style port
/// with a bound driver and a node the test may open.
class HintTest : public ViewTest {
 protected:
  void Show(int32_t n, int32_t topIndex = kScrollToEnd) {
    MakeList(n);
    for (int32_t i = 0; i < n; ++i) {
      struct stat st;
      // lstat skips names an earlier Show already made, so repeated calls in one test add each
      // class entry and node once.
      if (::lstat((tree_.ClassDir() + EntryName(i)).c_str(), &st) == 0) continue;
      tree_.AddClassEntry(EntryName(i), Driver::kDirectory);
      tree_.AddNodeFile(EntryName(i), 0666);
    }
    // Bands are computed after the list is made and before TopIndex is set and the list rendered.
    ComputeRowBands(view_);
    TopIndex = topIndex;
    RenderList(view_);
  }
  Lines HintAtPoint(int x, int y, Bounds* area) {
    // No USB bus and no processes: only what the class directory shows.
    FactContext context;
    context.ports = tree_.Roots();
    context.proc = tree_.Base() + "no-proc/";
    context.lockDirs = {tree_.LockDir()};
    context.usbDevices = tree_.Base() + "no-usb/";
    context.lookup = NoHardwareNames;
    return HintAt(view_, Point{x, y}, area, context);
  }
  Lines HintAtPoint(int x, int y) {
    Bounds area;
    return HintAtPoint(x, y, &area);
  }
  // The exact last line of a port's hint, naming the path or link kind a middle click takes.
  std::string Copies(const std::string& path) { return "middle-click copies " + path; }

  FakeTtyTree tree_;
  RecordingSurface view_;
};

TEST_F(HintTest, EachPlaceDescribesThePortShownThere) {
  const struct {
    int32_t n;
    int32_t topIndex;
    int y;
    const char* port;
  } cases[] = {
      {1, 0, 40, "ttyA"}, {2, 0, 30, "ttyA"},
      {2, 0, 50, "ttyB"}, {3, 0, 12, "ttyA"},
      {3, 0, 40, "ttyB"}, {3, 0, 68, "ttyC"},
      {4, 0, 3, "ttyA"},  {4, 0, 78, "ttyD"},
      {8, 3, 50, "ttyF"}, {8, kScrollToEnd, 10, "ttyE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " y=" + std::to_string(c.y));
    PortList.reset();
    Show(c.n, c.topIndex);
    const Lines lines = HintAtPoint(75, c.y);
    ASSERT_FALSE(lines.empty());
    // The fake device's driver names the product, and the last line names the port's node.
    EXPECT_EQ(lines.front(), "serial");
    EXPECT_EQ(lines.back(), Copies(tree_.DevDir() + c.port));
    // The same point copies the same port on a click.
    view_.pointer = {75, c.y};
    HandleClick(view_);
    // The left click copies the literal /dev path, while the hint names the node under the tree's
    // device directory.
    EXPECT_EQ(view_.clipboard.back(), std::string("/dev/") + c.port + "\n");
  }
}

TEST_F(HintTest, APortsTooltipStaysWithinItsPlace) {
  Show(3);
  // A sentinel start value shows that HintAt overwrites every field.
  Bounds area{-7, -7, -7, -7};
  HintAtPoint(20, 40, &area);
  // Half row 23 is 31..49 with 19-pixel rows, across the rule's full width.
  EXPECT_EQ(area.left, 0);
  EXPECT_EQ(area.top, 31);
  EXPECT_EQ(area.width, 150);
  EXPECT_EQ(area.height, 19);
}

TEST_F(HintTest, ABlankPlaceEndsWhereAPortsPlaceBegins) {
  // Started as the bounds of the label under the pointer, the blank place keeps only the
  // rows around the pointer where no port shows (19-pixel rows from y = 3).
  const struct {
    int32_t n;
    int y;
    Bounds label;
    Bounds place;
  } cases[] = {
      {3, 5, {0, 3, 150, 38}, {0, 3, 150, 9}},      // above half row 12..30
      {1, 60, {0, 41, 150, 38}, {0, 50, 150, 29}},  // below half row 31..49
      {2, 70, {0, 60, 150, 19}, {0, 60, 150, 19}},  // row 4, no port near it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.n) + " y=" + std::to_string(c.y));
    PortList.reset();
    Show(c.n);
    Bounds area = c.label;
    EXPECT_EQ(HintAtPoint(75, c.y, &area), Lines{kEveryPortListed});
    EXPECT_EQ(area.left, c.place.left);
    EXPECT_EQ(area.top, c.place.top);
    EXPECT_EQ(area.width, c.place.width);
    EXPECT_EQ(area.height, c.place.height);
    // Every row of the returned area must be free of a shown port at x = 75.
    for (int y = area.top; y < area.top + area.height; ++y) {
      EXPECT_FALSE(PortShownAt(view_, Point{75, y})) << y;
    }
  }
}

TEST_F(HintTest, ShowsTheStableLinksOfThePortAndWhatAMiddleClickCopies) {
  Show(2);
  FakeTtyTree::MakeDir(tree_.DevDir() + "serial");
  FakeTtyTree::MakeDir(tree_.DevDir() + "serial/by-id");
  FakeTtyTree::MakeDir(tree_.DevDir() + "serial/by-path");
  FakeTtyTree::Symlink("../../ttyB", tree_.DevDir() + "serial/by-id/usb-Maker_Board_42-if00");
  FakeTtyTree::Symlink("../../ttyB", tree_.DevDir() + "serial/by-path/pci-0:1.0-usb-0:2:1.0");
  FakeTtyTree::Symlink("../../ttyA", tree_.DevDir() + "serial/by-path/pci-0:1.0-usb-0:3:1.0");

  // ttyB has a by-id and a by-path link and its hint names the by-id one as the copy; ttyA has
  // only a by-path link, so that one is named.
  const std::string byId = tree_.DevDir() + "serial/by-id/usb-Maker_Board_42-if00";
  const Lines ttyB = HintAtPoint(75, 50);
  EXPECT_NE(std::find(ttyB.begin(), ttyB.end(), byId), ttyB.end());
  EXPECT_EQ(ttyB.back(), Copies("the by-id link"));
  const Lines ttyA = HintAtPoint(75, 30);
  const std::string byPath = tree_.DevDir() + "serial/by-path/pci-0:1.0-usb-0:3:1.0";
  EXPECT_NE(std::find(ttyA.begin(), ttyA.end(), byPath), ttyA.end());
  EXPECT_EQ(ttyA.back(), Copies("the by-path link"));
}

TEST_F(HintTest, ReadsTheSystemEachTimeItIsAskedFor) {
  Show(1);
  EXPECT_EQ(HintAtPoint(75, 40).back(), Copies(tree_.DevDir() + "ttyA"));
  FakeTtyTree::MakeDir(tree_.DevDir() + "serial");
  FakeTtyTree::MakeDir(tree_.DevDir() + "serial/by-id");
  FakeTtyTree::Symlink("../../ttyA", tree_.DevDir() + "serial/by-id/usb-New_Link-if00");
  // The link added after the first hint shows up in this one, so nothing is kept between calls.
  const Lines linked = HintAtPoint(75, 40);
  EXPECT_NE(
      std::find(linked.begin(), linked.end(), tree_.DevDir() + "serial/by-id/usb-New_Link-if00"),
      linked.end());
  EXPECT_EQ(linked.back(), Copies("the by-id link"));

  // y = 5 in a one-entry view is the blank row 1 above half row 23.
  EXPECT_EQ(HintAtPoint(75, 5), Lines{kEveryPortListed});
  tree_.AddClassEntry("ttyS3", Driver::kDirectory, TypeAttr::kFile);
  // A UART slot with no hardware behind it.
  tree_.AddNodeLink("ttyS3", "/dev/null");
  ASSERT_FALSE(IsSerialPort("ttyS3", tree_.Roots()));  // as its arrival is qualified
  const Lines blank = HintAtPoint(75, 5);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_NE(blank[0].find("ttyS3"), std::string::npos) << blank[0];
}

TEST_F(HintTest, WhereNoListedPortStandsItExplainsTheUnlistedOnes) {
  tree_.AddClassEntry("ttyS3", Driver::kDirectory, TypeAttr::kFile);
  tree_.AddNodeLink("ttyS3", "/dev/null");
  ASSERT_FALSE(IsSerialPort("ttyS3", tree_.Roots()));  // as its arrival is qualified
  struct Spot {
    const char* what;
    int32_t shown;  // entries when the view was drawn
    int32_t now;    // entries when the pointer rests
    int x;
    int y;
  };
  const Spot spots[] = {
      {"blank row above a single port", 1, 1, 75, 10},
      {"blank row below two ports", 2, 2, 75, 70},
      {"the empty-list text", 0, 0, 75, 30},
      {"the rule", 4, 4, 75, 0},
      {"below the last row", 4, 4, 75, 79},
      {"right of the rows", 4, 4, 150, 30},
      {"a row still blank before the redraw", 1, 2, 75, 30},
      {"a departed port still shown", 5, 4, 75, 10},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.what);
    PortList.reset();
    // The global band tables are cleared so each spot's Show computes them from nothing.
    RowBands = RowBandTable{};
    HalfRowBands = HalfRowBandTable{};
    // Draws s.shown entries at TopIndex 0; the loops then delete from the front or append the next
    // entry names until s.now remain, so drawn captions and listed entries disagree as the spot
    // describes.
    Show(s.shown, 0);
    while (PortList->Count() > s.now) PortList->Delete(0);
    while (PortList->Count() < s.now) PortList->Append(EntryName(PortList->Count()));
    // The start area covers the whole view, so the checks below show HintAt cut it down to blank
    // places only.
    Bounds area{0, 0, 160, 90};
    const Lines lines = HintAtPoint(s.x, s.y, &area);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ttyS3"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no hardware"), std::string::npos) << lines[0];
    // The blank place holds the pointer and no place where a port shows.
    EXPECT_TRUE(s.x >= area.left && s.x < area.left + area.width && s.y >= area.top &&
                s.y < area.top + area.height);
    for (int y = area.top; y < area.top + area.height; ++y) {
      for (int x = area.left; x < area.left + area.width; ++x) {
        ASSERT_FALSE(PortShownAt(view_, Point{x, y})) << x << "," << y;
      }
    }
  }
}

// 5000 ms, when ttyUSB0 vanished, plus twelve seconds, which the departure line reports as 12 s
// ago.
int64_t TwelveSecondsLater() { return 17'000; }

TEST_F(HintTest, TheBlankPlaceTellsDeparturesThenPortlessDevicesThenUnlistedPorts) {
  Show(1, 0);
  tree_.AddClassEntry("ttyS3", Driver::kDirectory, TypeAttr::kFile);
  tree_.AddNodeLink("ttyS3", "/dev/null");
  ASSERT_FALSE(IsSerialPort("ttyS3", tree_.Roots()));  // as its arrival is qualified
  plovik::testing::FakeDeviceTree usb;
  plovik::testing::FakeUsbBus bus(usb);
  bus.AddDevice("1-4", "1a86", "7523", "USB Serial");
  bus.AddInterface("1-4", 0, "ff", "01", std::nullopt);
  // Departures is global, so it is reset before and after this test uses it.
  Departures = TDepartureMemory();
  Departures.VanishedUnlisted("ttyUSB0", 5000);
  // Starts from the fake USB bus facts and adds the tree's roots, the fixed clock and the name
  // lookup.
  FactContext context = bus.Facts();
  context.ports = tree_.Roots();
  context.clock = TwelveSecondsLater;
  context.lookup = NoHardwareNames;
  Bounds area;
  const Lines lines = HintAt(view_, Point{75, 10}, &area, context);
  Departures = TDepartureMemory();
  // Departures come first, then the USB device with no driver, then the unlisted ttyS3.
  const Lines expected = {
      "ttyUSB0 came and went 12 s ago, gone before it could be listed",
      "USB 1-4:1.0 (USB Serial, 1a86:7523) has no port: no driver (ch341 serves such devices)",
      "ttyS3: no hardware answers at this port",
  };
  EXPECT_EQ(lines, expected);
  // A row's tooltip says nothing of them.
  const Lines row = HintAt(view_, Point{75, 40}, &area, context);
  EXPECT_EQ(row.back(), Copies(tree_.DevDir() + "ttyA"));
  for (const std::string& line : row) EXPECT_EQ(line.find("ttyUSB0"), std::string::npos) << line;
}

TEST_F(HintTest, NothingBeforeThePortListExists) {
  ComputeRowBands(view_);
  // The caption is forced onto half row 23 after bands are computed, yet without a PortList
  // neither that place nor a blank one yields lines.
  view_.ForceCaption(ListLabel::k23, "ttyA");
  EXPECT_TRUE(HintAtPoint(75, 40).empty());
  EXPECT_TRUE(HintAtPoint(75, 5).empty());
}

}  // namespace
}  // namespace plovik::viewtest
