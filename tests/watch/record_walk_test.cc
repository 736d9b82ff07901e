/*
 * Tests QueueEventRecords, which walks a buffer of inotify records, pushes one DeviceEvent per
 * whole record onto a TEventRing, and returns how many it queued. Each event keeps the record's
 * mask and its name with the trailing NULs removed. Its due time is one clock reading, plus 100
 * when the mask includes creation or attribute change. An optional TPortNameFilter chooses which
 * records are queued. The walk stops at the first record whose header or name runs past the buffer
 * end. The clock is passed in; FakeClock is steered through fakeNow.
 */
#include "watch/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_tty_tree.h"
#include "watch/event_ring.h"
#include "watch/watch_constants.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using testing::AppendRecord;
using testing::Drain;
using testing::Driver;
using testing::FakeClock;
using testing::fakeNow;
using testing::FakeTtyTree;

constexpr int64_t kNow = 5000;
constexpr uint32_t kInQOverflow = 0x4000;
constexpr uint32_t kInIgnored = 0x8000;

// Builds one record per pair with a padded len: a 7-byte name gets len 16, a 26-byte name gets len
// 32, and an empty name gets len 0, so no name bytes follow its header.
std::vector<std::byte> Records(std::initializer_list<std::pair<uint32_t, std::string>> list) {
  std::vector<std::byte> buffer;
  for (const auto& [mask, name] : list) {
    // The kernel pads names to a multiple of 16 bytes, always with at least one NUL.
    const auto len = static_cast<uint32_t>(name.empty() ? 0 : (name.size() / 16 + 1) * 16);
    AppendRecord(buffer, mask, len, name);
  }
  return buffer;
}

// One walk: the raw bytes and the events expected on the ring in order; QueueEventRecords must
// also return expected.size().
struct WalkCase {
  const char* label;
  std::vector<std::byte> buffer;
  std::vector<DeviceEvent> expected;
};

std::vector<WalkCase> WalkCases() {
  std::vector<WalkCase> cases;
  {
    std::vector<std::byte> b;
    AppendRecord(b, kInCreate, 16, "ttyUSB0");
    cases.push_back({"creation of ttyUSB0, len 16: seven bytes, due 100 ms later",
                     b,
                     {{"ttyUSB0", 0x100, kNow + 100}}});
  }
  {
    std::vector<std::byte> b;
    AppendRecord(b, kInAttrib, 16, "ttyUSB0");
    cases.push_back({"attribute change of ttyUSB0: due 100 ms later, like a creation",
                     b,
                     {{"ttyUSB0", 0x4, kNow + 100}}});
  }
  {
    std::vector<std::byte> b;
    AppendRecord(b, kInQOverflow, 0);
    // With len 0, no name bytes follow the 16-byte header, and an overflow is not a creation, so
    // it is due at kNow itself.
    cases.push_back({"len 0 (queue overflow): empty name, due at once", b, {{"", 0x4000, kNow}}});
  }
  {
    std::vector<std::byte> b;
    AppendRecord(b, kInDelete, 32);  // 32 NUL bytes
    cases.push_back({"a name of NUL bytes only is empty", b, {{"", 0x200, kNow}}});
  }
  {
    std::vector<std::byte> b;
    // Len 8 covers the five bytes of "ab\0cd" plus three padding NULs; only those three are
    // stripped.
    AppendRecord(b, kInCreate, 8, std::string("ab\0cd", 5));
    cases.push_back({"only the trailing NULs go; an inner NUL stays",
                     b,
                     {{std::string("ab\0cd", 5), 0x100, kNow + 100}}});
  }
  {
    std::vector<std::byte> b;
    AppendRecord(b, kInCreate, 4, "ttyS");  // no terminator at all
    cases.push_back(
        {"a name that fills its len exactly is kept whole", b, {{"ttyS", 0x100, kNow + 100}}});
  }
  cases.push_back(
      {"several records of one read, in delivery order; IN_ISDIR beside "
       "IN_CREATE is delayed too",
       Records({{kInCreate, "ttyACM0"},
                {kInDelete, "ttyS1"},
                {kInCreate | kInIsDir, "serial"},
                {kInDelete | kInIsDir, "a-name-longer-than-sixteen"},
                {kInIgnored, ""}}),
       {{"ttyACM0", 0x100, kNow + 100},
        {"ttyS1", 0x200, kNow},
        {"serial", static_cast<int32_t>(0x40000100), kNow + 100},
        {"a-name-longer-than-sixteen", static_cast<int32_t>(0x40000200), kNow},
        {"", 0x8000, kNow}}});
  {
    std::vector<std::byte> b = Records({{kInCreate, "ttyUSB0"}});
    std::vector<std::byte> more = Records({{kInDelete, "ttyUSB1"}});
    // Ten bytes is less than the 16-byte header of the second record, so only the first record is
    // queued.
    b.insert(b.end(), more.begin(), more.begin() + 10);
    cases.push_back(
        {"a last record whose header is cut ends the walk", b, {{"ttyUSB0", 0x100, kNow + 100}}});
  }
  {
    std::vector<std::byte> b = Records({{kInCreate, "ttyUSB0"}});
    std::vector<std::byte> more = Records({{kInDelete, "ttyUSB1"}});
    // The second record is 32 bytes (a 16-byte header and 16 name bytes); dropping 8 leaves the
    // header and 8 of its name bytes.
    b.insert(b.end(), more.begin(), more.end() - 8);  // header whole, half the name
    cases.push_back(
        {"a last record whose name is cut ends the walk", b, {{"ttyUSB0", 0x100, kNow + 100}}});
  }
  {
    std::vector<std::byte> b;
    AppendRecord(b, kInDelete, 0);
    // This appends a second all-zero header at offset 16; its len field is 12 bytes into that
    // header, at byte 28.
    b.resize(b.size() + 16);
    // A len that would wrap an offset computed carelessly.
    const uint32_t hugeLen = 0xFFFFFFF0u;
    std::memcpy(b.data() + 16 + 12, &hugeLen, sizeof hugeLen);
    cases.push_back({"a len far past the end ends the walk", b, {{"", 0x200, kNow}}});
  }
  cases.push_back({"an attribute change is due 100 ms later, like a creation",
                   Records({{kInAttrib, "ttyUSB0"}, {kInAttrib | kInIsDir, "serial"}}),
                   {{"ttyUSB0", 0x4, kNow + 100}, {"serial", 0x40000004, kNow + 100}}});
  cases.push_back({"an empty read queues nothing", {}, {}});
  return cases;
}

TEST(QueueEventRecords, QueuesEveryWholeRecordAndNothingPastTheEnd) {
  fakeNow = kNow;
  for (WalkCase& c : WalkCases()) {
    SCOPED_TRACE(c.label);
    TEventRing ring;
    // An exact-size heap copy, so a read past the end is caught by AddressSanitizer.
    std::vector<std::byte> exact(c.buffer.begin(), c.buffer.end());
    // No filter is passed, so every whole record in the buffer is expected on the ring.
    const std::size_t queued = QueueEventRecords(exact, ring, FakeClock);
    EXPECT_EQ(queued, c.expected.size());
    EXPECT_EQ(Drain(ring), c.expected);
  }
}

TEST(QueueEventRecords, QueuesOnlyWhatTheFilterLetsThroughInOrder) {
  fakeNow = kNow;
  FakeTtyTree tree;
  tree.AddClassEntry("ttyUSB0", Driver::kDirectory);
  TPortNameFilter filter(tree.ClassDir());
  TEventRing ring;
  // More unrelated records than the ring holds: with nothing consumed, a walk that queued
  // them would block here for good.
  std::vector<std::byte> bytes;
  // This adds 80 unrelated records, four times the ring's size. Only the records for the port and
  // the nameless overflow notice may be queued.
  for (int i = 0; i < 40; ++i) AppendRecord(bytes, kInCreate, 16, "loop" + std::to_string(i));
  AppendRecord(bytes, kInCreate, 16, "ttyUSB0");
  for (int i = 0; i < 40; ++i) AppendRecord(bytes, kInDelete, 16, "loop" + std::to_string(i));
  AppendRecord(bytes, kInAttrib, 16, "ttyUSB0");
  AppendRecord(bytes, kInQOverflow, 0);
  AppendRecord(bytes, kInDelete, 16, "ttyUSB0");

  // Four records pass: the port's creation, attribute change and deletion, plus the overflow
  // notice.
  EXPECT_EQ(QueueEventRecords(bytes, ring, FakeClock, &filter), 4u);
  EXPECT_EQ(Drain(ring), (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, kNow + 100},
                                                   {"ttyUSB0", 0x4, kNow + 100},
                                                   {"", 0x4000, kNow},
                                                   {"ttyUSB0", 0x200, kNow}}));
}

// The consumer is woken once for a read that queued something, and not at all for a read
// whose every record the filter turned away (a storm of unrelated /dev events).
TEST(TEventRing, TheDoorbellRingsOncePerBatchThatQueuedAndNeverForNothing) {
  fakeNow = kNow;
  FakeTtyTree tree;
  tree.AddClassEntry("ttyUSB0", Driver::kDirectory);
  TPortNameFilter filter(tree.ClassDir());
  TEventRing ring;
  ASSERT_TRUE(ring.OpenDoorbell());
  // A freshly opened doorbell has nothing to drain yet.
  ASSERT_FALSE(ring.DrainDoorbell());

  std::vector<std::byte> storm;
  for (int i = 0; i < 30; ++i) AppendRecord(storm, kInCreate, 16, "dm-" + std::to_string(i));
  EXPECT_EQ(QueueEventRecords(storm, ring, FakeClock, &filter), 0u);
  // The storm pushed nothing, so this wake-up must not ring the doorbell.
  ring.WakeConsumer();
  EXPECT_FALSE(ring.DrainDoorbell()) << "woken for a batch that queued nothing";

  std::vector<std::byte> batch;
  AppendRecord(batch, kInCreate, 16, "ttyUSB0");
  AppendRecord(batch, kInDelete, 16, "dm-3");
  AppendRecord(batch, kInDelete, 16, "ttyUSB0");
  EXPECT_EQ(QueueEventRecords(batch, ring, FakeClock, &filter), 2u);
  // QueueEventRecords does not ring the doorbell itself; the caller rings it once per batch with
  // WakeConsumer.
  EXPECT_FALSE(ring.DrainDoorbell()) << "woken in the middle of a batch";
  ring.WakeConsumer();
  ring.WakeConsumer();  // nothing pushed since the first: no second ring
  EXPECT_TRUE(ring.DrainDoorbell());
  EXPECT_FALSE(ring.DrainDoorbell()) << "one batch, more than one wake-up";
  EXPECT_EQ(testing::Pending(ring), 2);
}

TEST(QueueEventRecords, ReadsTheClockForEachRecord) {
  static int64_t reading = 0;
  // The unary plus turns the captureless lambda into a plain function pointer. Each call adds 7 to
  // reading, so the three records see 7, 14 and 21.
  auto ticking = +[]() -> int64_t { return reading += 7; };
  TEventRing ring;
  QueueEventRecords(Records({{kInDelete, "a"}, {kInCreate, "b"}, {kInDelete, "c"}}), ring, ticking);
  EXPECT_EQ(Drain(ring),
            (std::vector<DeviceEvent>{{"a", 0x200, 7}, {"b", 0x100, 14 + 100}, {"c", 0x200, 21}}));
}

TEST(QueueEventRecords, WrapsFromSlot19ToSlot0) {
  fakeNow = kNow;
  TEventRing ring;
  // Eighteen push-and-consume pairs move both indices to 18 with nothing pending, so the next push
  // starts two slots before the wrap.
  for (int i = 0; i < 18; ++i) {
    ASSERT_TRUE(testing::TryPush(ring, "old", 0, 0));
    ring.ConsumeOldest();
  }
  ASSERT_EQ(testing::Head(ring), 18);
  ASSERT_EQ(testing::Tail(ring), 18);

  QueueEventRecords(Records({{kInCreate, "ttyUSB0"}, {kInDelete, "ttyUSB1"}, {kInCreate, "x"}}),
                    ring, FakeClock);
  EXPECT_EQ(testing::Head(ring), 1) << "slots 18, 19 and then 0";
  EXPECT_EQ(testing::Pending(ring), 3);
  EXPECT_EQ(Drain(ring), (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, kNow + 100},
                                                   {"ttyUSB1", 0x200, kNow},
                                                   {"x", 0x100, kNow + 100}}));
  // Draining the three entries moves the tail from 18 through 19 and 0 to 1, equal to the head, so
  // the ring is empty again.
  EXPECT_EQ(testing::Tail(ring), 1);
}

}  // namespace
}  // namespace plovik
