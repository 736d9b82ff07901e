/*
 * Exercises TEventRing's index bookkeeping on one thread: the empty state, a capacity of kRingSize
 * - 1 entries, and first-in-first-out order across many wraps. testing::TryPush refuses instead of
 * waiting when the ring is full, so these tests can fill the ring without blocking, and Drain
 * empties it oldest first.
 */
#include "watch/event_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch/watch_constants.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using testing::Drain;

TEST(TEventRing, StartsEmpty) {
  TEventRing ring;
  EXPECT_EQ(ring.Oldest(), nullptr);
  EXPECT_EQ(testing::Pending(ring), 0);
  ring.ConsumeOldest();  // nothing to release: must not move the tail past the head
  EXPECT_EQ(testing::Tail(ring), 0);
  EXPECT_EQ(testing::Head(ring), 0);
}

// One slot always stays free so that head equal to tail means empty; with kRingSize slots at most
// 19 entries can be pending, so kRingSize is 20.
TEST(TEventRing, NineteenPendingIsFullAndTheTwentiethIsRefusedNotWritten) {
  TEventRing ring;
  for (int i = 0; i < kRingSize - 1; ++i) {
    ASSERT_TRUE(testing::TryPush(ring, testing::Numbered("e", i), i, i)) << i;
  }
  EXPECT_EQ(testing::Pending(ring), 19);
  EXPECT_FALSE(testing::TryPush(ring, "lost", 99, 99))
      << "a 20th entry would make the ring look empty";
  EXPECT_EQ(testing::Pending(ring), 19);
  ASSERT_NE(ring.Oldest(), nullptr);
  EXPECT_EQ(ring.Oldest()->Name, "e0") << "the oldest entry was overwritten";

  // One consumed entry makes room for exactly one more.
  ring.ConsumeOldest();
  EXPECT_TRUE(testing::TryPush(ring, "e19", 19, 19));
  EXPECT_FALSE(testing::TryPush(ring, "lost", 99, 99));

  // e0 was consumed and e19 was added, so the drain should yield e1 through e19 in order.
  std::vector<DeviceEvent> taken = Drain(ring);
  ASSERT_EQ(taken.size(), 19u);
  for (int i = 0; i < 19; ++i)
    EXPECT_EQ(taken[static_cast<std::size_t>(i)].Name, testing::Numbered("e", i + 1));
}

TEST(TEventRing, KeepsOrderAcrossManyWrapsAndSlotsOwnTheirText) {
  TEventRing ring;
  // A long name, then short ones, through the same slots: each slot's text is replaced.
  const std::string longName(300, 'x');
  int next = 0;
  int expected = 0;
  for (int round = 0; round < 50; ++round) {
    // Batch sizes run from 1 to 19 and never exceed capacity, so TryPush never refuses; over the
    // 50 rounds 190 + 190 + 78 = 458 entries are pushed.
    for (int k = 0; k < round % 19 + 1; ++k, ++next) {
      const std::string name =
          next % 3 == 0 ? longName + std::to_string(next) : std::to_string(next);
      ASSERT_TRUE(testing::TryPush(ring, name, next, next));
    }
    // Each round empties the ring, but head and tail stay wherever the last round left them, so
    // the batches start at shifting slots.
    while (const DeviceEvent* e = ring.Oldest()) {
      const std::string want =
          expected % 3 == 0 ? longName + std::to_string(expected) : std::to_string(expected);
      ASSERT_EQ(e->Name, want);
      ASSERT_EQ(e->Mask, expected);
      ASSERT_EQ(e->Due, expected);
      ring.ConsumeOldest();
      ++expected;
    }
  }
  EXPECT_EQ(expected, next);
  EXPECT_GT(next, 10 * kRingSize) << "the ring must have wrapped many times";
}

}  // namespace
}  // namespace plovik
