/*
 * Tests how applying queued device events changes the view's shared state. Each Tick sets the fake
 * clock and runs ApplyDeviceEvents, which consumes the ring entries that are due, updates the
 * global PortList and asks for a redraw through RefreshPending. It also moves TopIndex to
 * kScrollToEnd when a port gets listed and records departures in the global Departures memory.
 * Qualification is faked by the qualifying set, while nodes and identities come from the fake
 * tree.
 */
#include "view/list_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "facts/departure_memory.h"
#include "ports/port_list.h"
#include "support/fake_tty_tree.h"
#include "view/view_state.h"
#include "view_fixture.h"
#include "watch/event_application.h"
#include "watch/event_ring.h"
#include "watch/watch_test_support.h"

namespace plovik::viewtest {
namespace {

using Names = std::vector<std::string>;
using testing::FakeClock;
using testing::fakeNow;

// Names that FakeQualifier accepts; it is a global because the qualifier is a plain function, and
// SetUp clears it.
std::set<std::string> qualifying;
bool FakeQualifier(const std::string& name, const PortRoots&) {
  return qualifying.count(name) != 0;
}

// The event application reporting to the view's side, over a fake tree; qualification is
// faked, identities and nodes are read from the tree.
class ListEventsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    qualifying.clear();
    // Departures is global, so it is reset before and after each test to keep departures from
    // leaking between tests.
    Departures = TDepartureMemory();
  }
  void TearDown() override {
    Departures = TDepartureMemory();
    ViewTest::TearDown();
  }

  void Queue(const std::vector<DeviceEvent>& entries) {
    // Fails the test if the ring cannot take an entry.
    for (const DeviceEvent& e : entries) ASSERT_TRUE(testing::TryPush(ring, e.Name, e.Mask, e.Due));
  }
  void Tick(int64_t now) {
    // Entries due later than now stay in the ring for a later Tick.
    fakeNow = now;
    ApplyDeviceEvents(title, events, FakeClock, FakeQualifier, ring, tree.Roots());
  }

  testing::FakeTtyTree tree;
  // Declared after tree, so tree is constructed first and its roots are valid when events is
  // built.
  TListEvents events{tree.Roots(), FakeClock};
  TEventRing ring;
  testing::RecordingTitle title;
};

TEST_F(ListEventsTest, AnArrivalAsksForTheEndAndEveryAppliedEntryForARedraw) {
  // Only an applied entry that lists a port asks for the end. A departure, a name that does not
  // qualify and a kernel notice leave TopIndex at 2 but still ask for a redraw, and an entry due
  // at 1001 is not applied at 1000, so nothing changes.
  const struct {
    const char* what;
    DeviceEvent entry;
    int32_t topIndexAfter;
    bool refreshAfter;
  } cases[] = {
      {"an arrival", {"ttyUSB0", 0x100, 1000}, kScrollToEnd, true},
      {"an attribute change that lists a port", {"ttyUSB0", 0x4, 1000}, kScrollToEnd, true},
      {"the departure of a listed port", {"ttyS0", 0x200, 1000}, 2, true},
      {"an arrival that is no port", {"ttyACM0", 0x100, 1000}, 2, true},
      {"a kernel notice", {"", 0x8000, 1000}, 2, true},
      {"an entry not yet due", {"ttyUSB0", 0x100, 1001}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from one listed port, ttyS0; the loop drains the ring at its end so a
    // not-yet-due entry cannot spill into the next case.
    PortList.emplace();
    PortList->Append("ttyS0");
    qualifying = {"ttyUSB0"};
    TopIndex = 2;
    RefreshPending = false;
    Queue({c.entry});
    Tick(1000);
    EXPECT_EQ(TopIndex, c.topIndexAfter);
    EXPECT_EQ(RefreshPending, c.refreshAfter);
    while (ring.Oldest() != nullptr) ring.ConsumeOldest();
  }
}

TEST_F(ListEventsTest, AQueueOverflowRebuildsTheListAsScanPortsDoes) {
  MakeList(0);
  for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyS0"}) {
    tree.AddClassEntry(name, testing::Driver::kDirectory);
    tree.AddNodeLink(name, "/dev/null");
  }
  PortList->Append("ttyUSB7");
  TopIndex = 0;
  // An overflow entry discards the list and rebuilds it from the class directory in sorted order,
  // so ttyUSB7, absent from the tree, is dropped without a title.
  Queue({{"", 0x4000, 1000}});
  Tick(1000);
  EXPECT_EQ(PortList->Names(), (Names{"ttyS0", "ttyUSB0", "ttyUSB1"}));
  EXPECT_EQ(TopIndex, kScrollToEnd);
  EXPECT_TRUE(RefreshPending);
  EXPECT_TRUE(title.titles.empty());

  // The rebuild told the memory what is listed: a port it found that leaves is remembered.
  Queue({{"ttyUSB0", 0x200, 5000}});
  Tick(5000);
  const std::vector<Departure> recent = Departures.Recent(5000);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].identity.name, "ttyUSB0");
  EXPECT_FALSE(recent[0].stayMs) << "its arrival time is not known";
}

TEST_F(ListEventsTest, AListedPortThatLeavesIsRemembered) {
  MakeList(0);
  qualifying = {"ttyUSB0", "ttyUSB1"};
  Queue({{"ttyUSB0", 0x100, 1000}, {"ttyUSB1", 0x100, 1000}});
  Tick(1000);
  // ttyUSB1 leaves 400 ms after arriving and ttyUSB0 8000 ms after; each Tick applies only the
  // entries due by then, and Recent lists the newer departure first.
  Queue({{"ttyUSB1", 0x200, 1400}, {"ttyUSB0", 0x200, 9000}});
  Tick(1400);
  Tick(9000);
  const std::vector<Departure> recent = Departures.Recent(9000);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].identity.name, "ttyUSB0");
  EXPECT_EQ(recent[0].leftAt, 9000);
  EXPECT_FALSE(recent[0].stayMs) << "eight seconds listed is no brief stay";
  EXPECT_EQ(recent[1].identity.name, "ttyUSB1");
  EXPECT_EQ(recent[1].stayMs, 400) << "it came and went";
  for (const Departure& d : recent) EXPECT_FALSE(d.neverListed);
}

TEST_F(ListEventsTest, ANodeCreatedAndRemovedBeforeItsArrivalIsDueCameAndWent) {
  MakeList(0);
  PortList->Append("ttyS0");
  // ttyUSB3's node is gone from the tree by the time its creation is applied.
  Queue({{"ttyUSB3", 0x100, 1100}, {"ttyUSB3", 0x200, 1030}});
  // The removal with the earlier due time 1030 is applied in the same tick; the departure is
  // stamped with the tick's time 1100 and marked neverListed because the port was never listed.
  Tick(1100);
  EXPECT_EQ(PortList->Names(), Names{"ttyS0"});
  EXPECT_TRUE(title.titles.empty());
  const std::vector<Departure> recent = Departures.Recent(1100);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].identity.name, "ttyUSB3");
  EXPECT_TRUE(recent[0].neverListed);
  EXPECT_EQ(recent[0].leftAt, 1100);
}

TEST_F(ListEventsTest, NothingLeftWhereNoListedPortDeparted) {
  MakeList(0);
  // A node that is there but not usable yet, the departure of a name never listed, a
  // listed name deleted by an entry of another kind.
  tree.AddNodeFile("ttyUSB0", 0600);
  PortList->Append("ttyS1");
  Queue({{"ttyUSB0", 0x100, 1000},
         {"ttyACM0", 0x200, 1000},
         {"ttyS1", 0x40000000 | 0x200, 1000},
         {"", 0x4000, 1000}});
  // All four entries are due at 1000 and are applied in this one tick.
  Tick(1000);
  EXPECT_TRUE(Departures.Recent(1000).empty());
}

}  // namespace
}  // namespace plovik::viewtest
