#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "watch/event_ring.h"
#include "watch/watch_constants.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using namespace std::chrono_literals;

/// Polls `done` every millisecond, for ten seconds at most (a guard, not a timing check).
template <typename Done>
bool WaitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Names long enough to live on the heap now and then, so slot texts really change hands.
std::string NameOf(int i) {
  return std::string(static_cast<std::size_t>(i % 37), 'n') + std::to_string(i);
}

TEST(TEventRingThreaded, PassesALongStreamWithNothingLostDuplicatedOrReordered) {
  constexpr int kEvents = 300000;
  auto ring = std::make_unique<TEventRing>();
  std::thread producer([&r = *ring] {
    for (int i = 0; i < kEvents; ++i) r.Push(NameOf(i), i, int64_t{i} * 3);
  });

  int expected = 0;
  int mismatches = 0;
  int fullSeen = 0;
  auto deadline = std::chrono::steady_clock::now() + 120s;
  while (expected < kEvents && std::chrono::steady_clock::now() < deadline) {
    const DeviceEvent* entry = ring->Oldest();
    if (entry == nullptr) {
      std::this_thread::yield();
      continue;
    }
    if (testing::Pending(*ring) == kRingSize - 1) ++fullSeen;
    const int64_t due = entry->Due;
    const std::string name = entry->Name;
    const int32_t mask = entry->Mask;
    if (name != NameOf(expected) || mask != expected || due != int64_t{expected} * 3) {
      if (mismatches++ == 0) {
        ADD_FAILURE() << "entry " << expected << " arrived as \"" << name << "\", " << mask;
      }
    }
    ring->ConsumeOldest();
    ++expected;
    // Pause now and then so the producer runs into a full ring and has to wait.
    if (expected % 5000 == 0) std::this_thread::sleep_for(1ms);
  }

  if (expected < kEvents) {
    ADD_FAILURE() << "stream stalled after " << expected << " entries";
    producer.detach();
    ring.release();  // the stuck producer still uses it
    return;
  }
  producer.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(testing::Pending(*ring), 0);
  EXPECT_GT(fullSeen, 0) << "the ring never filled up, so waiting on a full ring went untested";
}

// The consumer rests (blocks in poll on the doorbell) as soon as it finds the ring empty, as
// the resting tick does; the producer queues in batches of varying size, some larger than the
// ring, at any moment, also while the consumer is between its last look and its rest. A
// wake-up lost anywhere leaves the consumer asleep with entries pending, and the poll's
// guard then fails the test.
TEST(TEventRingThreaded, AConsumerThatRestsWhenTheRingIsEmptyIsWokenForEveryEntry) {
  constexpr int kEvents = 20000;
  auto ring = std::make_unique<TEventRing>();
  ASSERT_TRUE(ring->OpenDoorbell());
  std::thread producer([&r = *ring] {
    int i = 0;
    for (int batch = 0; i < kEvents; ++batch) {
      const int size = 1 + (batch * 7) % 31;  // 1 .. 31 entries
      for (int k = 0; k < size && i < kEvents; ++k, ++i) r.Push(NameOf(i), i, 0);
      r.WakeConsumer();
      if (batch % 3 == 0) std::this_thread::yield();
    }
  });

  int expected = 0;
  int mismatches = 0;
  int rests = 0;
  bool stalled = false;
  while (expected < kEvents) {
    // Drained before the look, as the tick's wake handler does.
    ring->DrainDoorbell();
    while (const DeviceEvent* entry = ring->Oldest()) {
      if (entry->Name != NameOf(expected) || entry->Mask != expected) ++mismatches;
      ring->ConsumeOldest();
      ++expected;
    }
    if (expected == kEvents) break;
    // Rest until the doorbell rings; the ten-second limit is only the guard.
    pollfd bell{ring->DoorbellFd(), POLLIN, 0};
    ++rests;
    if (::poll(&bell, 1, 10000) == 0) {
      stalled = true;
      break;
    }
  }
  if (stalled) {
    ADD_FAILURE() << "the consumer slept with entries pending after " << expected << " entries";
    producer.detach();
    ring.release();  // the producer may still wait on it
    return;
  }
  producer.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(rests, 0) << "the consumer never rested, so no wake-up was needed";
  EXPECT_EQ(testing::Pending(*ring), 0);
}

TEST(TEventRingThreaded, ThePushAfterNineteenPendingWaitsForTheConsumer) {
  auto ring = std::make_unique<TEventRing>();
  std::atomic<int> pushed{0};
  std::atomic<pid_t> producerTid{0};
  std::thread producer([&r = *ring, &pushed, &producerTid] {
    producerTid = gettid();
    for (int i = 0; i < kRingSize; ++i) {
      r.Push(std::to_string(i), i, i);
      ++pushed;
    }
  });
  // However the checks below end, let the producer finish before its thread goes away.
  struct Finish {
    std::thread& thread;
    TEventRing& ring;
    std::atomic<int>& pushed;
    ~Finish() {
      while (pushed.load() < kRingSize) {
        ring.ConsumeOldest();
        std::this_thread::sleep_for(1ms);
      }
      if (thread.joinable()) thread.join();
    }
  } finish{producer, *ring, pushed};

  WaitUntil([&] { return pushed.load() >= kRingSize - 1; });
  ASSERT_EQ(pushed.load(), kRingSize - 1) << "the first 19 pushes must not wait";
  // The 20th must still be waiting a while later: it may neither overwrite the oldest
  // entry nor make the full ring look empty.
  // And it must sleep in the kernel while it waits, not spin.
  EXPECT_TRUE(WaitUntil([&] { return testing::BlockingSyscall(producerTid) == SYS_futex; }))
      << "the waiting producer never went to sleep";
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pushed.load(), kRingSize - 1);
  EXPECT_EQ(testing::Pending(*ring), kRingSize - 1);
  ASSERT_NE(ring->Oldest(), nullptr);
  EXPECT_EQ(ring->Oldest()->Name, "0");

  ring->ConsumeOldest();
  producer.join();  // one free slot lets the waiting push finish
  EXPECT_EQ(testing::Pending(*ring), kRingSize - 1);
  for (int i = 1; i <= kRingSize - 1; ++i) {
    ASSERT_NE(ring->Oldest(), nullptr);
    EXPECT_EQ(ring->Oldest()->Name, std::to_string(i));
    ring->ConsumeOldest();
  }
  EXPECT_EQ(ring->Oldest(), nullptr);
}

}  // namespace
}  // namespace plovik
