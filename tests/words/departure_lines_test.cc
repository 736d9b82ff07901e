/*
 * Tests how departed ports are remembered and put into tooltip lines. TDepartureMemory is fed
 * arrivals, rescans, departures and names that vanished unlisted, all with millisecond times, and
 * Recent(now) gives what is still kept, newest departure first. DescribeDepartures joins those
 * entries with facts read from a fake USB bus and a process table to word each port's name, age
 * and reason. The reason texts are also checked one cause at a time, and RememberFailedArrival is
 * checked against the shared Departures memory, which that test resets before and after.
 */
#include "words/departure_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facts/port_identity.h"
#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using Lines = std::vector<std::string>;

// An identity with only its name set, which is enough for the memory: departures are matched to
// arrivals by name.
PortIdentity Named(const std::string& name) {
  PortIdentity identity;
  identity.name = name;
  return identity;
}

// Keeps the order Recent returned, so every comparison of names also checks newest-first order.
std::vector<std::string> NamesOf(const std::vector<Departure>& departures) {
  std::vector<std::string> names;
  for (const Departure& d : departures) names.push_back(d.identity.name);
  return names;
}

// Seven ports leave one second apart, starting at 10 s; only the five newest (ttyUSB6 down to
// ttyUSB2) are kept.
TEST(DepartureMemory, KeepsTheNewestFiveForTenMinutes) {
  TDepartureMemory memory;
  for (int i = 0; i < 7; ++i) {
    const std::string name = "ttyUSB" + std::to_string(i);
    memory.Arrived(Named(name), 0);
    memory.Departed(name, 10'000 + i * 1000);
  }
  EXPECT_EQ(NamesOf(memory.Recent(20'000)),
            (Lines{"ttyUSB6", "ttyUSB5", "ttyUSB4", "ttyUSB3", "ttyUSB2"}));
  // ttyUSB2 left at 12 s: still there at exactly ten minutes, gone a millisecond later.
  EXPECT_EQ(memory.Recent(612'000).size(), 5u);
  EXPECT_EQ(NamesOf(memory.Recent(612'001)), (Lines{"ttyUSB6", "ttyUSB5", "ttyUSB4", "ttyUSB3"}));
  // ttyUSB6 left at 16'000, so 616'000 is the last millisecond it is kept; at 616'001 every entry
  // is past ten minutes.
  EXPECT_TRUE(memory.Recent(616'001).empty());
  // Forgotten means forgotten, even for a clock read earlier again.
  EXPECT_TRUE(memory.Recent(20'000).empty());
}

// Entries come back newest first by departure time (4300 down to 1400). stayMs is set only for
// ttyUSB0's 400 ms stay; ttyUSB1's 3000 ms stay, the port known only from a scan and the one never
// seen arriving all leave it empty.
TEST(DepartureMemory, TellsABriefStayFromALongOne) {
  TDepartureMemory memory;
  memory.Arrived(Named("ttyUSB0"), 1000);
  memory.Departed("ttyUSB0", 1400);
  memory.Arrived(Named("ttyUSB1"), 1000);
  memory.Departed("ttyUSB1", 4000);   // just past the brief stay
  memory.Relisted({Named("ttyS0")});  // listed by a scan: arrival time unknown
  memory.Departed("ttyS0", 4100);
  memory.Departed("ttyACM0", 4200);  // listed but never seen arriving (a scan not remembered)
  memory.VanishedUnlisted("ttyUSB2", 4300);
  const std::vector<Departure> recent = memory.Recent(5000);
  ASSERT_EQ(NamesOf(recent), (Lines{"ttyUSB2", "ttyACM0", "ttyS0", "ttyUSB1", "ttyUSB0"}));
  EXPECT_TRUE(recent[0].neverListed);
  EXPECT_FALSE(recent[1].stayMs);
  EXPECT_FALSE(recent[2].stayMs);
  EXPECT_FALSE(recent[3].stayMs);
  EXPECT_EQ(recent[4].stayMs, 400);
  for (std::size_t i = 1; i < recent.size(); ++i) EXPECT_FALSE(recent[i].neverListed);
}

// The scan still lists ttyUSB0, so its arrival at 1000 is kept and its stay is 1500 - 1000 = 500;
// ttyUSB1 departed later, so it comes first.
TEST(DepartureMemory, ARescanKeepsTheArrivalTimeOfWhatStaysListed) {
  TDepartureMemory memory;
  memory.Arrived(Named("ttyUSB0"), 1000);
  memory.Arrived(Named("ttyUSB1"), 1000);
  memory.Relisted({Named("ttyUSB0")});
  memory.Departed("ttyUSB0", 1500);
  memory.Departed("ttyUSB1", 1600);  // no longer listed since the scan: nothing known
  const std::vector<Departure> recent = memory.Recent(2000);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_FALSE(recent[0].stayMs);
  EXPECT_EQ(recent[1].stayMs, 500);
}

// The lines of the tooltip over a fake bus: an adapter whose identity was read on arrival.
class DepartureLines : public ::testing::Test {
 protected:
  // The identity is read once, on arrival, so later changes on the bus alter only the reason,
  // never the name part of the line.
  void SetUp() override {
    tree_.AddUsbSerial("ttyUSB0", "1-4", "ch341", {"USB Serial", {}, {}, "1a86", "7523", {}});
    bus_.SetDevnum("1-4", 7);
    identity_ = ReadPortIdentity("ttyUSB0", tree_.Roots());
  }
  // Reads the bus and a new process table on every call, so each step a test takes on the bus
  // shows in the next description.
  Lines Describe(int64_t now, HardwareNameLookup lookup = NoHardwareNames) {
    FactContext context = bus_.Facts();
    context.lookup = lookup;
    ProcessTable processes(context.proc);
    return DescribeDepartures(memory_.Recent(now), now, context, processes);
  }

  FakeDeviceTree tree_;
  FakeUsbBus bus_{tree_};
  PortIdentity identity_;
  TDepartureMemory memory_;
};

// At 240'000 the port has been gone 180'000 ms, which is shown in minutes; at 179'999 it has been
// gone 119'999 ms, still shown as 119 s.
TEST_F(DepartureLines, NameTheAgeAndTheReasonJudgedWhenShown) {
  memory_.Arrived(identity_, 1000);
  bus_.LetGo("1-4", "ttyUSB0");
  memory_.Departed("ttyUSB0", 60'000);
  // Just after the node went, a driverless interface may still be an unplug in progress.
  EXPECT_EQ(Describe(60'500), Lines{"ttyUSB0 (USB Serial, 1a86:7523) left just now"});
  bus_.Unplug("1-4");
  EXPECT_EQ(Describe(60'900), Lines{"ttyUSB0 (USB Serial, 1a86:7523) left just now: unplugged"});
  EXPECT_EQ(Describe(72'000), Lines{"ttyUSB0 (USB Serial, 1a86:7523) left 12 s ago: unplugged"});
  EXPECT_EQ(Describe(179'999), Lines{"ttyUSB0 (USB Serial, 1a86:7523) left 119 s ago: unplugged"});
  EXPECT_EQ(Describe(240'000), Lines{"ttyUSB0 (USB Serial, 1a86:7523) left 3 min ago: unplugged"});
}

// The interface is left without a driver and the device is not unplugged; one second after the
// departure this is reported as let go.
TEST_F(DepartureLines, ALetGoShowsOnceTheTeardownIsOver) {
  memory_.Arrived(identity_, 1000);
  bus_.LetGo("1-4", "ttyUSB0");
  memory_.Departed("ttyUSB0", 60'000);
  EXPECT_EQ(Describe(61'000),
            Lines{"ttyUSB0 (USB Serial, 1a86:7523) left 1 s ago: let go: USB 1-4:1.0 has no "
                  "driver now"});
}

// ttyUSB1 vanished at 5000, later than ttyUSB0's 1400, so its line comes first: 13'400 - 5000 =
// 8400 ms, shown as 8 s.
TEST_F(DepartureLines, ABriefStayTakenByBrlttySaysWhatToDo) {
  memory_.Arrived(identity_, 1000);
  bus_.AddProcess(812, "brltty");
  bus_.ClaimThroughUsbfs("1-4", "ttyUSB0");
  memory_.Departed("ttyUSB0", 1400);
  memory_.VanishedUnlisted("ttyUSB1", 5000);
  EXPECT_EQ(Describe(13'400),
            (Lines{"ttyUSB1 came and went 8 s ago, gone before it could be listed",
                   "ttyUSB0 (USB Serial, 1a86:7523) came and went 12 s ago (there 0.4 s): taken "
                   "by brltty (pid 812) \u2014 it drives braille displays; without one: sudo apt "
                   "remove brltty"}));
}

// A hardware lookup that names only 1a86:7523 and returns nothing for any other pair.
HardwareNames KnowsCh340(uint16_t vendor, uint16_t product) {
  if (vendor == 0x1a86 && product == 0x7523)
    return {"QinHeng Electronics", "CH340 serial converter"};
  return {};
}

// The product string "USB Serial" is replaced by the database's product name, with a note saying
// where the name came from.
TEST_F(DepartureLines, AGenericProductStringGivesWayToTheDatabasesName) {
  memory_.Arrived(identity_, 1000);
  bus_.Unplug("1-4");
  memory_.Departed("ttyUSB0", 60'000);
  EXPECT_EQ(Describe(61'000, KnowsCh340),
            Lines{"ttyUSB0 (CH340 serial converter (from the hardware database), 1a86:7523) left "
                  "1 s ago: unplugged"});
}

// Defaults to the interface 1-4:1.0, no driver and no brltty pid, so each case sets only what its
// cause uses.
DepartureReason Reason(DepartureCause cause, std::string location = "1-4:1.0",
                       std::optional<std::string> driver = std::nullopt,
                       std::optional<pid_t> brltty = std::nullopt) {
  return DepartureReason{cause, std::move(location), std::move(driver), brltty};
}

// kUnplugged gives "unplugged" even with an empty location, and kUnknown gives no words at all.
TEST(DepartureReasons, EachCauseHasItsWords) {
  const struct {
    DepartureReason reason;
    const char* words;
  } cases[] = {
      {Reason(DepartureCause::kUnknown), ""},
      {Reason(DepartureCause::kUnplugged, ""), "unplugged"},
      {Reason(DepartureCause::kTakenByBrltty, "1-4:1.0", std::nullopt, 812),
       "taken by brltty (pid 812) \u2014 it drives braille displays; without one: sudo apt "
       "remove brltty"},
      {Reason(DepartureCause::kTakenByProgram),
       "taken: a program drives USB 1-4:1.0 directly (usbfs)"},
      {Reason(DepartureCause::kLetGo), "let go: USB 1-4:1.0 has no driver now"},
      {Reason(DepartureCause::kRebound, "1-4:1.0", "option"), "USB 1-4:1.0 is bound to option now"},
      {Reason(DepartureCause::kInterfaceGone), "USB 1-4:1.0 went away, its device stayed"},
  };
  for (const auto& c : cases) EXPECT_EQ(DepartureReasonText(c.reason), c.words);
}

// ttyUSB0 still has its node, so nothing is recorded for it; ttyUSB1 has no node and is recorded
// as never listed, at the clock's 5000.
TEST(RememberFailedArrival, RecordsOnlyANodeThatIsGone) {
  FakeDeviceTree tree;
  Departures = TDepartureMemory();
  tree.AddNode("ttyUSB0", 0600);  // waiting for udev's permissions
  auto clock = [] { return int64_t{5000}; };
  RememberFailedArrival("ttyUSB0", clock, tree.Roots());
  RememberFailedArrival("ttyUSB1", clock, tree.Roots());
  const std::vector<Departure> recent = Departures.Recent(5000);
  EXPECT_EQ(NamesOf(recent), Lines{"ttyUSB1"});
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_TRUE(recent[0].neverListed);
  EXPECT_EQ(recent[0].leftAt, 5000);
  Departures = TDepartureMemory();
}

}  // namespace
}  // namespace plovik
