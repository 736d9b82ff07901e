/*
 * Tests TDirectoryPoller, which rescans a directory on each Pass and pushes into a TEventRing what
 * changed since the previous pass. The first good pass only records the entries; later passes
 * report new names as creations (mask 0x100, due 100 ms on), vanished names as deletions (0x200,
 * due at once) and changed mode or owner as attribute changes (0x4, due 100 ms on). Every test
 * builds a throwaway FakeTtyTree and sets fakeNow, so the due times come out as kNow or kNow +
 * 100.
 */
#include "watch/directory_poller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_tty_tree.h"
#include "watch/watch_constants.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using testing::Drain;
using testing::Driver;
using testing::FakeClock;
using testing::fakeNow;
using testing::FakeTtyTree;

constexpr int64_t kNow = 9000;
// The IN_ISDIR bit that the case labels name, ORed onto the mask of an entry that is a directory.
constexpr int32_t kIsDir = 0x40000000;

// A failed assertion here returns only from Check, not from the case's lambda or the test.
void Check(bool ok, const std::string& what) { ASSERT_TRUE(ok) << what; }

// Each case runs the first function before the first pass and the second between the first and
// second passes.
struct PollCase {
  const char* label;
  std::function<void(FakeTtyTree&)> before;  // what the first pass records
  std::function<void(FakeTtyTree&)> change;  // what the second pass must report
  std::vector<DeviceEvent> expected;
};

// node builds a name's full path under the tree's device directory for the system calls.
std::vector<PollCase> PollCases() {
  auto node = [](FakeTtyTree& t, const char* name) { return t.DevDir() + name; };
  return {
      {"a new node is a creation, due 100 ms later",
       [](FakeTtyTree&) {},
       [](FakeTtyTree& t) { t.AddNodeFile("ttyUSB0", 0600); },
       {{"ttyUSB0", 0x100, kNow + 100}}},
      {"a node gone is a deletion, due at once",
       [](FakeTtyTree& t) { t.AddNodeFile("ttyUSB0", 0600); },
       [node](FakeTtyTree& t) { Check(::unlink(node(t, "ttyUSB0").c_str()) == 0, "unlink"); },
       {{"ttyUSB0", 0x200, kNow}}},
      {"a new mode is an attribute change, due 100 ms later",
       [](FakeTtyTree& t) { t.AddNodeFile("ttyUSB0", 0600); },
       [node](FakeTtyTree& t) { Check(::chmod(node(t, "ttyUSB0").c_str(), 0660) == 0, "chmod"); },
       {{"ttyUSB0", 0x4, kNow + 100}}},
      {"a new owner or group is an attribute change",
       [](FakeTtyTree& t) {
         t.AddNodeFile("ttyUSB0", 0600);
         t.AddNodeFile("ttyUSB1", 0600);
       },
       [node](FakeTtyTree& t) {
         Check(::chown(node(t, "ttyUSB0").c_str(), 0, 20) == 0, "chgrp");
         Check(::chown(node(t, "ttyUSB1").c_str(), 1000, 0) == 0, "chown");
       },
       {{"ttyUSB0", 0x4, kNow + 100}, {"ttyUSB1", 0x4, kNow + 100}}},
      {"a node replaced under its name is a deletion, then a creation",
       [](FakeTtyTree& t) { t.AddNodeFile("ttyUSB0", 0600); },
       [node](FakeTtyTree& t) {
         // Renamed over it, as udev replaces its links: the new file is another inode.
         t.AddNodeFile("new", 0600);
         // rename puts another inode under the same name, and the poller reports that as a
         // deletion due now followed by a creation due 100 ms later, not as an attribute change.
         Check(::rename(node(t, "new").c_str(), node(t, "ttyUSB0").c_str()) == 0, "rename");
       },
       {{"ttyUSB0", 0x200, kNow}, {"ttyUSB0", 0x100, kNow + 100}}},
      {"a link is examined itself, not its target",
       [](FakeTtyTree& t) {
         t.AddNodeFile("target", 0600);
         // The link ttyS0 keeps its own attributes when its target's mode changes, so only target
         // is reported.
         FakeTtyTree::Symlink(t.DevDir() + "target", t.DevDir() + "ttyS0");
       },
       [node](FakeTtyTree& t) { Check(::chmod(node(t, "target").c_str(), 0666) == 0, "chmod"); },
       {{"target", 0x4, kNow + 100}}},
      {"directories carry IN_ISDIR",
       [](FakeTtyTree& t) { t.AddNodeDirectory("old"); },
       [node](FakeTtyTree& t) {
         Check(::rmdir(node(t, "old").c_str()) == 0, "rmdir");
         t.AddNodeDirectory("serial");
       },
       {{"old", kIsDir | 0x200, kNow}, {"serial", kIsDir | 0x100, kNow + 100}}},
      {"several changes of one pass come in name order",
       [](FakeTtyTree& t) {
         t.AddNodeFile("b", 0600);
         t.AddNodeFile("d", 0600);
       },
       [node](FakeTtyTree& t) {
         // Changes are made out of order, yet the expected events come sorted by name: a, b, d, e.
         t.AddNodeFile("e", 0600);
         Check(::unlink(node(t, "d").c_str()) == 0, "unlink");
         t.AddNodeFile("a", 0600);
         Check(::chmod(node(t, "b").c_str(), 0644) == 0, "chmod");
       },
       {{"a", 0x100, kNow + 100},
        {"b", 0x4, kNow + 100},
        {"d", 0x200, kNow},
        {"e", 0x100, kNow + 100}}},
      {"nothing changed, nothing queued",
       [](FakeTtyTree& t) { t.AddNodeFile("ttyS0", 0600); },
       [](FakeTtyTree&) {},
       {}},
  };
}

// Each case runs three passes: record, report the change, then confirm the same change is not
// reported again.
TEST(TDirectoryPoller, ReportsWhatChangedSinceThePreviousPass) {
  fakeNow = kNow;
  for (const PollCase& c : PollCases()) {
    SCOPED_TRACE(c.label);
    FakeTtyTree tree;
    // An unchanged entry beside the ones under test must produce no event in any pass.
    tree.AddNodeFile("null", 0666);  // a bystander that never changes
    c.before(tree);
    TEventRing ring;
    TDirectoryPoller poller(tree.DevDir());
    ASSERT_TRUE(poller.Pass(ring, FakeClock));
    EXPECT_EQ(Drain(ring), std::vector<DeviceEvent>{}) << "the first pass only records";
    c.change(tree);
    ASSERT_TRUE(poller.Pass(ring, FakeClock));
    EXPECT_EQ(Drain(ring), c.expected);
    ASSERT_TRUE(poller.Pass(ring, FakeClock));
    EXPECT_EQ(Drain(ring), std::vector<DeviceEvent>{}) << "a change is reported once";
  }
}

// A directory that cannot be read says nothing: its entries are neither gone nor new.
TEST(TDirectoryPoller, ADirectoryThatCannotBeReadQueuesNothingAndIsTriedAgain) {
  fakeNow = kNow;
  FakeTtyTree tree;
  const std::string dir = tree.Base() + "later/";
  TEventRing ring;
  TDirectoryPoller poller(dir);
  // Pass returns false while the directory is missing, and such a pass records nothing to compare
  // against.
  EXPECT_FALSE(poller.Pass(ring, FakeClock));

  FakeTtyTree::MakeDir(dir);
  FakeTtyTree::WriteFile(dir + "ttyS0", 0600);
  // The first good pass after failures only records, so ttyS0 is not reported as new.
  EXPECT_TRUE(poller.Pass(ring, FakeClock));
  EXPECT_EQ(Drain(ring), std::vector<DeviceEvent>{}) << "present at the first good pass";
  FakeTtyTree::WriteFile(dir + "ttyS1", 0600);
  EXPECT_TRUE(poller.Pass(ring, FakeClock));
  EXPECT_EQ(Drain(ring), (std::vector<DeviceEvent>{{"ttyS1", 0x100, kNow + 100}}));
}

// The filter reads the class directory, where only ttyUSB0 has an entry, so the new loop0 node is
// dropped and ttyUSB0 is queued.
TEST(TDirectoryPoller, QueuesOnlyWhatTheFilterLetsThrough) {
  fakeNow = kNow;
  FakeTtyTree tree;
  tree.AddClassEntry("ttyUSB0", Driver::kDirectory);
  TPortNameFilter filter(tree.ClassDir());
  TEventRing ring;
  TDirectoryPoller poller(tree.DevDir());
  // The filter goes to the recording pass as well as the reporting pass.
  ASSERT_TRUE(poller.Pass(ring, FakeClock, &filter));
  tree.AddNodeFile("loop0", 0600);
  tree.AddNodeFile("ttyUSB0", 0600);
  ASSERT_TRUE(poller.Pass(ring, FakeClock, &filter));
  EXPECT_EQ(Drain(ring), (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, kNow + 100}}));
}

}  // namespace
}  // namespace plovik
