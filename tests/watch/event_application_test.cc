/*
 * Tests ApplyDeviceEvents, which takes due entries off the TEventRing in queue order and applies
 * each to the module-level PortList, and ExpireTitleNotice, which puts the window title back once
 * a notice is old. For each entry the application may consult the injected qualifier, edit the
 * list, set an arrival or departure title with NoticeTime and a sound flag, and report to a
 * RecordingEvents; every applied entry ends with an "applied" call. An entry not yet due stops the
 * tick, even if entries behind it are due. The fixture resets the list, notice time, sound flags
 * and qualifier state, because all of them are shared globals.
 */
#include "watch/event_application.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "facts/port_list_rebuild.h"
#include "ports/port_list.h"
#include "sound/sound_requests.h"
#include "support/fake_tty_tree.h"
#include "watch/event_ring.h"
#include "watch/title_notice.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using testing::FakeClock;
using testing::fakeNow;
using testing::RecordingEvents;
using testing::RecordingTitle;
using Names = std::vector<std::string>;

// Prefixes put before the name in an arrival title and a departure title.
const std::string kArrival = "\u2611  ";
const std::string kDeparture = "\u2612  ";
// The mask values these tests push: the directory bit, an attribute change and a queue overflow.
constexpr int32_t kIsDir = 0x40000000;
constexpr int32_t kAttrib = 0x4;
constexpr int32_t kOverflow = 0x4000;

// The qualifier the tests inject: a name is a usable port when it is in `qualifying`.
std::set<std::string> qualifying;
// Every name the application asks the qualifier about, in order, so tests can check which entries
// were probed.
Names probed;
// Ignores the roots; a name qualifies only while it is in qualifying.
bool FakeQualifier(const std::string& name, const PortRoots&) {
  probed.push_back(name);
  return qualifying.count(name) != 0;
}

class EventStages : public ::testing::Test {
 protected:
  void SetUp() override {
    NoticeTime = 0;
    PortList.emplace();
    ArrivalSoundPending = false;
    DepartureSoundPending = false;
    qualifying.clear();
    probed.clear();
  }
  void TearDown() override {
    PortList.reset();
    NoticeTime = 0;
  }

  void FillList(const Names& names) {
    for (const std::string& n : names) PortList->Append(n);
  }
  // Fails the test if the ring refuses an entry, so each case starts with all its entries queued.
  void Queue(const std::vector<DeviceEvent>& entries) {
    for (const DeviceEvent& e : entries)
      ASSERT_TRUE(testing::TryPush(*ring, e.Name, e.Mask, e.Due));
  }
  // Qualification is faked; what the application reports is recorded in `events`.
  void Tick(int64_t now) {
    fakeNow = now;
    ApplyDeviceEvents(view, events, FakeClock, FakeQualifier, *ring, tree.Roots());
  }
  // A class entry plus a node link is what RebuildPortList finds in the fake tree.
  void AddTreePorts(const Names& names) {
    for (const std::string& n : names) {
      tree.AddClassEntry(n, testing::Driver::kDirectory);
      tree.AddNodeLink(n, "/dev/null");
    }
  }
  void Expire(int64_t now) {
    fakeNow = now;
    ExpireTitleNotice(view, FakeClock);
  }

  // Held through a pointer so each table case can start with a fresh, empty ring.
  std::unique_ptr<TEventRing> ring = std::make_unique<TEventRing>();
  RecordingTitle view;
  RecordingEvents events;
  testing::FakeTtyTree tree;
};

// pendingAfter is the number of entries still in the ring after the tick; calls is what
// RecordingEvents recorded, in order.
struct ApplyCase {
  const char* label;
  Names listBefore;
  std::set<std::string> qualifies;
  std::vector<DeviceEvent> queued;
  int64_t now;
  Names listAfter;
  Names titles;  // every title set by the tick, in order
  bool arrivalSound;
  bool departureSound;
  int32_t pendingAfter;
  Names calls;  // what was reported, in order
};

const std::string kApplied = "applied";

// The table's rules: a creation (0x100) of a qualifying name appends it, or moves it to the end if
// listed, with an arrival title and sound; of a name that fails the qualifier it removes any
// listed entry and reports "no port". A deletion (0x200) of a listed name removes it with a
// departure title and sound. An attribute change lists a qualifying unlisted name as an arrival
// and leaves listed names alone. Any other mask, or the directory bit, silently removes a listed
// entry; an empty name changes nothing.
const ApplyCase kApplyCases[] = {
    {"an entry not yet due holds back the ones behind it, even due ones",
     {"ttyS0"},
     {"ttyUSB0"},
     {{"ttyUSB0", 0x100, 1100}, {"ttyS0", 0x200, 1000}},
     1099,
     {"ttyS0"},
     {},
     false,
     false,
     2,
     {}},
    {"once it is due both are applied, in queue order",
     {"ttyS0"},
     {"ttyUSB0"},
     {{"ttyUSB0", 0x100, 1100}, {"ttyS0", 0x200, 1000}},
     1100,
     {"ttyUSB0"},
     {kArrival + "ttyUSB0", kDeparture + "ttyS0"},
     true,
     true,
     0,
     {"arrived ttyUSB0", kApplied, "left ttyS0", kApplied}},
    {"an unlisted node created and removed at once leaves no trace",
     {"ttyS0"},
     {},
     {{"ttyUSB9", 0x100, 1100}, {"ttyUSB9", 0x200, 1000}},
     1100,
     {"ttyS0"},
     {},
     false,
     false,
     0,
     {"no port ttyUSB9", kApplied, kApplied}},
    {"arrival of a listed name that still qualifies moves it to the end",
     {"ttyS0", "ttyUSB0", "ttyS1"},
     {"ttyUSB0"},
     {{"ttyUSB0", 0x100, 1000}},
     1000,
     {"ttyS0", "ttyS1", "ttyUSB0"},
     {kArrival + "ttyUSB0"},
     true,
     false,
     0,
     {"arrived ttyUSB0", kApplied}},
    {"arrival of a listed name that no longer qualifies removes it quietly",
     {"ttyS0", "ttyUSB0"},
     {},
     {{"ttyUSB0", 0x100, 1000}},
     1000,
     {"ttyS0"},
     {},
     false,
     false,
     0,
     {"no port ttyUSB0", kApplied}},
    {"departure of a listed name: notice and cue",
     {"ttyS0", "ttyUSB0"},
     {},
     {{"ttyUSB0", 0x200, 1000}},
     1000,
     {"ttyS0"},
     {kDeparture + "ttyUSB0"},
     false,
     true,
     0,
     {"left ttyUSB0", kApplied}},
    {"departure of an unlisted name: nothing but the redraw",
     {"ttyS0"},
     {},
     {{"ttyUSB0", 0x200, 1000}},
     1000,
     {"ttyS0"},
     {},
     false,
     false,
     0,
     {kApplied}},
    {"IN_ISDIR and every other mask only delete a listed entry",
     {"ttyS0", "ttyUSB0", "ttyACM0", "ttyS1", "ttyACM1"},
     {"ttyS0", "ttyUSB0", "ttyACM0", "ttyS1", "ttyACM1"},
     {{"ttyUSB0", kIsDir | 0x100, 1000},
      {"ttyACM0", kIsDir | 0x200, 1000},
      {"ttyACM1", kIsDir | kAttrib, 1000},
      {"ttyS1", 0x300, 1000},
      {"ttyS0", 0x4000, 1000},
      {"ttyUSB5", 0x8000, 1000}},
     1000,
     {},
     {},
     false,
     false,
     0,
     Names(6, kApplied)},
    {"an empty name changes nothing, even when a qualifier would accept it",
     {"ttyS0"},
     {""},
     {{"", 0x100, 1000}, {"", 0x200, 1000}, {"", kAttrib, 1000}, {"", 0x8000, 1000}},
     1000,
     {"ttyS0"},
     {},
     false,
     false,
     0,
     Names(4, kApplied)},
    {"several entries in one tick: all applied, the last notice is the title",
     {"ttyS0", "ttyS1"},
     {"ttyUSB0", "ttyACM0"},
     {{"ttyUSB0", 0x100, 900},
      {"ttyS0", 0x200, 950},
      {"ttyACM0", 0x100, 980},
      {"ttyS1", 0x200, 1000}},
     1000,
     {"ttyUSB0", "ttyACM0"},
     {kArrival + "ttyUSB0", kDeparture + "ttyS0", kArrival + "ttyACM0", kDeparture + "ttyS1"},
     true,
     true,
     0,
     {"arrived ttyUSB0", kApplied, "left ttyS0", kApplied, "arrived ttyACM0", kApplied,
      "left ttyS1", kApplied}},
    {"attribute change of an unlisted name that qualifies now: an arrival",
     {"ttyS0"},
     {"ttyUSB0"},
     {{"ttyUSB0", kAttrib, 1000}},
     1000,
     {"ttyS0", "ttyUSB0"},
     {kArrival + "ttyUSB0"},
     true,
     false,
     0,
     {"arrived ttyUSB0", kApplied}},
    {"attribute change of an unlisted name that does not qualify: nothing",
     {"ttyS0"},
     {},
     {{"ttyUSB0", kAttrib, 1000}},
     1000,
     {"ttyS0"},
     {},
     false,
     false,
     0,
     {kApplied}},
    {"attribute change of a listed name neither moves nor removes it, qualifying or not",
     {"ttyS0", "ttyUSB0", "ttyS1"},
     {"ttyS0"},
     {{"ttyS0", kAttrib, 1000}, {"ttyUSB0", kAttrib, 1000}},
     1000,
     {"ttyS0", "ttyUSB0", "ttyS1"},
     {},
     false,
     false,
     0,
     {kApplied, kApplied}},
    {"a creation and the attribute changes behind it: one entry, one notice",
     {"ttyS0"},
     {"ttyUSB0"},
     {{"ttyUSB0", 0x100, 1000}, {"ttyUSB0", kAttrib, 1000}, {"ttyUSB0", kAttrib, 1000}},
     1000,
     {"ttyS0", "ttyUSB0"},
     {kArrival + "ttyUSB0"},
     true,
     false,
     0,
     {"arrived ttyUSB0", kApplied, kApplied, kApplied}},
    {"names are compared exactly: ttys0 is not ttyS0",
     {"ttyS0"},
     {},
     {{"ttys0", 0x200, 1000}, {"TTYS0", 0x100, 1000}},
     1000,
     {"ttyS0"},
     {},
     false,
     false,
     0,
     {kApplied, "no port TTYS0", kApplied}},
};

// SetUp and TearDown are called by hand around each case, since the whole table runs inside one
// test.
TEST_F(EventStages, ApplyDeviceEventsTable) {
  for (const ApplyCase& c : kApplyCases) {
    SCOPED_TRACE(c.label);
    SetUp();
    ring = std::make_unique<TEventRing>();
    view.titles.clear();
    events.calls.clear();
    FillList(c.listBefore);
    qualifying = c.qualifies;
    Queue(c.queued);

    Tick(c.now);

    EXPECT_EQ(PortList->Names(), c.listAfter);
    EXPECT_EQ(view.titles, c.titles);
    // NoticeTime takes the tick time whenever the tick set any title, and stays 0 otherwise.
    EXPECT_EQ(NoticeTime, c.titles.empty() ? 0 : c.now);
    EXPECT_EQ(ArrivalSoundPending.load(), c.arrivalSound);
    EXPECT_EQ(DepartureSoundPending.load(), c.departureSound);
    EXPECT_EQ(testing::Pending(*ring), c.pendingAfter);
    EXPECT_EQ(events.calls, c.calls);
    TearDown();
  }
}

// Only ttyUSB0 (an unlisted creation) and ttyACM0 (an unlisted attribute change) reach the
// qualifier: a directory creation, a deletion and a listed name's attribute change do not.
TEST_F(EventStages, ProbesOnlyArrivalsAndAttributeChangesOfUnlistedNames) {
  FillList({"ttyS0", "ttyS1"});
  Queue({{"ttyUSB0", 0x100, 0},
         {"ttyUSB1", kIsDir | 0x100, 0},
         {"ttyS0", 0x200, 0},
         {"ttyS1", kAttrib, 0},
         {"ttyACM0", kAttrib, 0}});
  Tick(10);
  EXPECT_EQ(probed, (Names{"ttyUSB0", "ttyACM0"}));
}

TEST_F(EventStages, ANodeThatBecomesUsableLaterIsListedAtItsAttributeChange) {
  // The node appears root-owned 0600 (not usable), udev makes it usable 700 ms later.
  FillList({"ttyS0"});
  Queue({{"ttyUSB0", 0x100, 1100}, {"ttyUSB0", kAttrib, 1800}});
  // The creation is due and fails the qualifier, giving "no port ttyUSB0"; the attribute change
  // due at 1800 stays queued.
  Tick(1100);
  EXPECT_EQ(PortList->Names(), Names{"ttyS0"});
  EXPECT_EQ(testing::Pending(*ring), 1);

  qualifying = {"ttyUSB0"};
  // Now qualifying, but at 1799 the remaining entry is not yet due, so nothing happens.
  Tick(1799);
  EXPECT_EQ(PortList->Names(), Names{"ttyS0"});
  EXPECT_FALSE(ArrivalSoundPending.load());

  // The attribute change of an unlisted, now qualifying name is applied as an arrival, with title,
  // notice time and sound.
  Tick(1800);
  EXPECT_EQ(PortList->Names(), (Names{"ttyS0", "ttyUSB0"}));
  EXPECT_EQ(view.titles, Names{kArrival + "ttyUSB0"});
  EXPECT_EQ(NoticeTime, 1800);
  EXPECT_TRUE(ArrivalSoundPending.load());
  EXPECT_EQ(events.calls, (Names{"no port ttyUSB0", "applied", "arrived ttyUSB0", "applied"}));

  // A later change of the same node (a chown by a login, say) leaves it alone.
  ArrivalSoundPending = false;
  Queue({{"ttyUSB0", kAttrib, 3000}});
  // ttyUSB0 is listed now, so its attribute change neither moves it nor sets a title or sound.
  Tick(3000);
  EXPECT_EQ(PortList->Names(), (Names{"ttyS0", "ttyUSB0"}));
  EXPECT_EQ(view.titles.size(), 1u);
  EXPECT_FALSE(ArrivalSoundPending.load());
}

// An empty name with the overflow mask reports "rescan"; here the handler rebuilds the list from
// the tree. ttyACM0's departure applies to the old list, ttyUSB1's to the rebuilt one, which holds
// it because it is in the tree.
TEST_F(EventStages, QueueOverflowRebuildsTheListQuietlyInQueueOrder) {
  // The list missed events: ttyUSB7 is gone and ttyUSB0, ttyUSB1 came without a word.
  AddTreePorts({"ttyUSB1", "ttyUSB0", "ttyS0"});
  FillList({"ttyS0", "ttyUSB7", "ttyACM0"});
  events.onRescan = [this] { RebuildPortList(tree.Roots()); };
  // Entries before the overflow apply to the old list, entries after it to the new one.
  Queue({{"ttyACM0", 0x200, 1000}, {"", kOverflow, 1000}, {"ttyUSB1", 0x200, 1000}});
  Tick(1000);
  // ttyUSB7 and ttyACM0 are gone and ttyUSB0 has come, yet only the two deletions set titles: the
  // rebuild itself adds none.
  EXPECT_EQ(PortList->Names(), (Names{"ttyS0", "ttyUSB0"}));
  EXPECT_EQ(view.titles, (Names{kDeparture + "ttyACM0", kDeparture + "ttyUSB1"}));
  EXPECT_EQ(events.calls,
            (Names{"left ttyACM0", "applied", "rescan", "applied", "left ttyUSB1", "applied"}));
  EXPECT_EQ(testing::Pending(*ring), 0);
}

// The rebuild drops ttyS0, absent from the tree, and adds both ports with no title, notice time or
// sound.
TEST_F(EventStages, QueueOverflowAloneGivesNoNoticeAndNoSound) {
  AddTreePorts({"ttyUSB0", "ttyUSB1"});
  FillList({"ttyS0"});
  events.onRescan = [this] { RebuildPortList(tree.Roots()); };
  Queue({{"", kOverflow, 1000}});
  Tick(1000);
  EXPECT_EQ(PortList->Names(), (Names{"ttyUSB0", "ttyUSB1"}));
  EXPECT_EQ(events.calls, (Names{"rescan", "applied"}));
  EXPECT_TRUE(view.titles.empty());
  EXPECT_EQ(NoticeTime, 0);
  EXPECT_FALSE(ArrivalSoundPending.load());
  EXPECT_FALSE(DepartureSoundPending.load());
}

// With no PortList each entry, overflow included, is taken off the ring and reported only as
// "applied", and the qualifier is never called.
TEST_F(EventStages, WithoutAPortListEntriesAreConsumedAndNothingElseHappens) {
  PortList.reset();
  qualifying = {"ttyUSB0"};
  AddTreePorts({"ttyUSB0"});
  Queue({{"ttyUSB0", 0x100, 0}, {"ttyUSB0", kAttrib, 0}, {"", kOverflow, 0}, {"ttyS0", 0x200, 0}});
  Tick(10);
  EXPECT_EQ(testing::Pending(*ring), 0);
  EXPECT_EQ(events.calls, Names(4, "applied"));
  EXPECT_TRUE(probed.empty());
  EXPECT_TRUE(view.titles.empty());
  EXPECT_EQ(NoticeTime, 0);
  EXPECT_FALSE(ArrivalSoundPending.load());
  EXPECT_FALSE(DepartureSoundPending.load());
  EXPECT_FALSE(PortList.has_value());
}

// An empty ring produces no report and no title.
TEST_F(EventStages, ATickWithNothingDueWritesNothing) {
  Tick(10);
  EXPECT_TRUE(events.calls.empty());
  EXPECT_TRUE(view.titles.empty());
}

struct ExpireCase {
  int64_t noticeTime;
  int64_t now;
  bool restored;
};

// A set notice is replaced by "TTY ports :" and NoticeTime cleared only when now - noticeTime
// exceeds 2000: 7000 keeps it, 7001 restores. A NoticeTime of 0 means no notice, so nothing is
// restored however late.
TEST_F(EventStages, ExpireTitleNoticeTable) {
  const ExpireCase cases[] = {
      {5000, 5000, false}, {5000, 7000, false}, {5000, 7001, true},
      {5000, 99999, true}, {0, 99999, false},
  };
  for (const ExpireCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "notice at " << c.noticeTime << ", now " << c.now);
    view.titles.clear();
    NoticeTime = c.noticeTime;
    Expire(c.now);
    EXPECT_EQ(view.titles, c.restored ? Names{"TTY ports :"} : Names{});
    EXPECT_EQ(NoticeTime, c.restored ? 0 : c.noticeTime);
  }
}

// The departure at 2500 resets NoticeTime, so the time-out is counted from 2500 and the title
// comes back only at 4501.
TEST_F(EventStages, ASecondNoticeRestartsTheTimeOut) {
  FillList({"ttyS0"});
  qualifying = {"ttyUSB0"};
  Queue({{"ttyUSB0", 0x100, 1000}, {"ttyS0", 0x200, 2500}});
  Tick(1000);
  Expire(1000);
  EXPECT_EQ(NoticeTime, 1000);
  Tick(2500);
  Expire(2500);
  EXPECT_EQ(NoticeTime, 2500);
  // 3001 is past 1000 + 2000 but not past 2500 + 2000, and 4500 is exactly 2000 after, so neither
  // restores.
  Expire(3001);  // past the first notice's time-out, not the second's
  Expire(4500);
  EXPECT_EQ(view.titles, (Names{kArrival + "ttyUSB0", kDeparture + "ttyS0"}));
  Expire(4501);
  EXPECT_EQ(view.titles.back(), "TTY ports :");
  EXPECT_EQ(NoticeTime, 0);
}

}  // namespace
}  // namespace plovik
