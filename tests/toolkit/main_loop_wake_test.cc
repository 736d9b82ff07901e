// The main-loop pieces a resting tick relies on, driven through a real GLib main loop: the
// timer's restart and stop from inside its own handler, and a doorbell descriptor that wakes
// a resting consumer of the event ring.

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "os/event_fd.h"
#include "support/iterate_until.h"
#include "toolkit/descriptor_watch.h"
#include "toolkit/timer.h"
#include "watch/event_ring.h"

namespace plovik {
namespace {

/// Runs whatever is ready in the main context now, without waiting.
void RunReady() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(TTimer, RestartRunsOnceAfterItsDelayThenKeepsTheInterval) {
  TTimer timer(nullptr, "Timer1");
  timer.Interval = 60'000;  // never within the test
  int runs = 0;
  timer.OnTimer = [&] { ++runs; };
  timer.Restart(0);
  ASSERT_TRUE(timer.Enabled());
  ASSERT_TRUE(IterateUntil([&] { return runs == 1; }));
  // The first, short delay is over: the timer goes on at its interval, not at once again.
  RunReady();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(timer.Enabled());
}

TEST(TTimer, ItsHandlerCanStopItOrMoveItsNextRun) {
  TTimer timer(nullptr, "Timer1");
  timer.Interval = 60'000;
  std::vector<int> runs;
  // First run: asks for the next at once; second run: stops the timer.
  timer.OnTimer = [&] {
    runs.push_back(static_cast<int>(runs.size()));
    if (runs.size() == 1) timer.Restart(0);
    if (runs.size() == 2) timer.SetEnabled(false);
  };
  timer.Restart(0);
  ASSERT_TRUE(IterateUntil([&] { return runs.size() == 2; }));
  EXPECT_FALSE(timer.Enabled());
  RunReady();
  EXPECT_EQ(runs.size(), 2u) << "a stopped timer ran again";
  // A stopped timer starts again with SetEnabled as before.
  timer.Interval = 1;
  timer.SetEnabled(true);
  EXPECT_TRUE(IterateUntil([&] { return runs.size() == 3; }));
}

TEST(TDescriptorWatch, RunsItsHandlerWhileTheDescriptorIsReadable) {
  const EventFd bell = EventFd::Create();
  ASSERT_TRUE(bell.Valid());
  TDescriptorWatch watch(nullptr, "Watch1");
  int runs = 0;
  watch.OnReadable = [&] {
    ++runs;
    bell.Drain();
  };
  watch.Watch(bell.Fd());
  ASSERT_TRUE(watch.Enabled());
  RunReady();
  EXPECT_EQ(runs, 0) << "ran before anything rang";
  bell.Ring();
  bell.Ring();
  ASSERT_TRUE(IterateUntil([&] { return runs == 1; }));
  RunReady();
  EXPECT_EQ(runs, 1) << "two rings before a drain are one wake-up";

  watch.Watch(-1);
  EXPECT_FALSE(watch.Enabled());
  bell.Ring();
  RunReady();
  EXPECT_EQ(runs, 1) << "a stopped watch ran";
}

// The program's arrangement in small: a tick that rests (its timer off) while the ring is
// empty, woken only through the ring's doorbell by a producer on another thread.
TEST(TDescriptorWatch, WakesARestingConsumerForEveryEntryAProducerQueues) {
  // Outlives the producer, as the program's does; held by a static, so it stays reachable.
  static TEventRing* const kept = new TEventRing();
  TEventRing& ring = *kept;
  ASSERT_TRUE(ring.OpenDoorbell());
  TTimer tick(nullptr, "Timer1");
  tick.Interval = 60'000;  // a tick that would come by itself comes too late for the test
  std::vector<std::string> seen;
  tick.OnTimer = [&] {
    while (const DeviceEvent* e = ring.Oldest()) {
      seen.push_back(e->Name);
      ring.ConsumeOldest();
    }
    tick.SetEnabled(false);  // rest: nothing is left
  };
  TDescriptorWatch watch(nullptr, "Watch1");
  watch.OnReadable = [&] {
    ring.DrainDoorbell();
    tick.Restart(0);
  };
  watch.Watch(ring.DoorbellFd());

  constexpr int kEvents = 60;  // several full rings: the producer waits for room too
  std::thread producer([&ring] {
    for (int i = 0; i < kEvents; ++i) {
      ring.Push("ttyUSB" + std::to_string(i), 0x200, 0);
      // Batches of 30, as reads come: more than the ring holds, so the producer waits for
      // room in the middle of each before it rings at the batch's end.
      if (i % 30 == 29) ring.WakeConsumer();
    }
    ring.WakeConsumer();
  });
  if (!IterateUntil([&] { return seen.size() == kEvents; })) {
    producer.detach();  // it may wait for room for good; the ring is never freed
    FAIL() << "woken for " << seen.size() << " of " << kEvents << " entries";
  }
  producer.join();
  for (int i = 0; i < kEvents; ++i)
    EXPECT_EQ(seen[static_cast<size_t>(i)], "ttyUSB" + std::to_string(i));
  EXPECT_FALSE(tick.Enabled());
}

}  // namespace
}  // namespace plovik
