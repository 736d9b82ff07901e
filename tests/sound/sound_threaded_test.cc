// The player thread and the release of the library at close, with real threads and the
// real ALSA library writing to files. Run again under ThreadSanitizer in CI.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "alsa_test_config.h"
#include "sound/sound_clips.h"
#include "sound/sound_library.h"
#include "sound/sound_requests.h"
#include "sound/sound_thread.h"
#include "support/wait_for.h"
#include "watch/watch_test_support.h"

namespace plovik {
namespace {

using namespace std::chrono_literals;
using testing::AlsaTestConfig;
using testing::ReadSamples;
using testing::WaitFor;

std::vector<int16_t> Samples(const std::array<int16_t, kClipFrames>& clip) {
  return {clip.begin(), clip.end()};
}

TEST(SoundRelease, NeverOverlapsAPlaybackAndEndsAllPlaying) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice(/*truncate=*/false));
  int totalPlayed = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    LoadSoundLibrary();
    std::atomic<int> played{0};
    // Plays clip after clip until the release. The short pause stands for the player's
    // sleep between passes: a mutex promises no fairness, and a loop that takes it back at
    // once could keep the release waiting for thousands of clips.
    std::thread player([&] {
      while (PlaySound(1)) {
        played.fetch_add(1);
        std::this_thread::sleep_for(200us);
      }
    });
    ASSERT_TRUE(WaitFor([&] { return played.load() > 0; }));
    std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
    UnloadSoundLibrary();  // lands while the player is inside a playback, or about to be
    player.join();
    EXPECT_FALSE(PlaySound(1));
    totalPlayed += played.load();
  }
  RecordProperty("playbacks", totalPlayed);
  // Every successful playback wrote one stream, and none was cut short by the release.
  std::vector<std::filesystem::path> streams = alsa.Streams();
  ASSERT_EQ(static_cast<int>(streams.size()), totalPlayed);
  for (const auto& stream : streams) {
    ASSERT_EQ(ReadSamples(stream), Samples(ArrivalClip)) << stream;
  }
}

// The player's loop with a recording player: between requests it sleeps in the kernel
// (a futex wait, no timer), and a request raised while it sleeps is played; requests of one
// kind raised while a clip plays merge into one more clip, and an arrival is played before
// a departure raised with it.
TEST(RunPlayer, SleepsUntilARequestIsRaisedAndThenPlaysIt) {
  ArrivalSoundPending = false;
  DepartureSoundPending = false;
  std::mutex mutex;
  std::vector<int32_t> played;
  std::atomic<pid_t> tid{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> holdPlayback{false};
  std::atomic<bool> inPlayback{false};
  auto record = [&](int32_t kind) {
    inPlayback = true;
    while (holdPlayback.load()) std::this_thread::sleep_for(1ms);
    inPlayback = false;
    std::lock_guard lock(mutex);
    played.push_back(kind);
    return true;
  };
  auto count = [&] {
    std::lock_guard lock(mutex);
    return played.size();
  };
  std::thread player([&] {
    tid = static_cast<pid_t>(gettid());
    RunPlayer(record, [&] { return !stop.load(); });
  });
  auto asleep = [&] { return tid.load() != 0 && testing::BlockingSyscall(tid) == SYS_futex; };

  ASSERT_TRUE(WaitFor(asleep)) << "the player never went to sleep";
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(asleep()) << "the player woke with nothing raised";
  EXPECT_EQ(count(), 0u);

  DepartureSoundPending = true;
  ASSERT_TRUE(WaitFor([&] { return count() == 1; }));
  ASSERT_TRUE(WaitFor(asleep));

  // Held inside an arrival clip: three more arrivals and a departure come meanwhile.
  holdPlayback = true;
  ArrivalSoundPending = true;
  ASSERT_TRUE(WaitFor([&] { return inPlayback.load(); }));
  ArrivalSoundPending = true;
  ArrivalSoundPending = true;
  DepartureSoundPending = true;
  ArrivalSoundPending = true;
  holdPlayback = false;
  ASSERT_TRUE(WaitFor([&] { return count() == 4; }));
  ASSERT_TRUE(WaitFor(asleep));
  std::this_thread::sleep_for(20ms);

  stop = true;
  WakePlayer();
  player.join();
  std::lock_guard lock(mutex);
  // The departure raised during the arrival clip comes right after it in the same pass; the
  // merged arrivals come once, in the next.
  EXPECT_EQ(played, (std::vector<int32_t>{2, 1, 2, 1}));
}

TEST(TSoundThread, PlaysRaisedRequestsUntilTheLibraryIsReleased) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice(/*truncate=*/false));
  LoadSoundLibrary();
  // Both requests are up before the thread's first pass, so that one pass takes both, the
  // arrival first. Raised while the thread runs, a pass could fall between the two stores,
  // find only the departure and play the arrival a pass later.
  ArrivalSoundPending = true;
  DepartureSoundPending = true;
  // Never stopped and never freed, as in the program; idle once the flags stay down.
  static TSoundThread* const thread = new TSoundThread;
  ASSERT_TRUE(thread->Start(kWorkerStackSize));

  auto streamsWritten = [&](std::size_t n) {
    return [&alsa, n] {
      auto s = alsa.Streams();
      return s.size() == n && std::filesystem::file_size(s.back()) == 2 * kClipFrames;
    };
  };
  ASSERT_TRUE(WaitFor(streamsWritten(2)));
  std::vector<std::filesystem::path> streams = alsa.Streams();
  EXPECT_EQ(ReadSamples(streams[0]), Samples(ArrivalClip));
  EXPECT_EQ(ReadSamples(streams[1]), Samples(DepartureClip));
  EXPECT_FALSE(ArrivalSoundPending.load());
  EXPECT_FALSE(DepartureSoundPending.load());

  DepartureSoundPending = true;
  ASSERT_TRUE(WaitFor(streamsWritten(3)));
  EXPECT_EQ(ReadSamples(alsa.Streams()[2]), Samples(DepartureClip));

  UnloadSoundLibrary();
  ArrivalSoundPending = true;
  ASSERT_TRUE(WaitFor([] { return !ArrivalSoundPending.load(); }));
  // A departure is looked at after the arrival in the same pass, so once it is taken the
  // arrival's PlaySound has returned.
  DepartureSoundPending = true;
  ASSERT_TRUE(WaitFor([] { return !DepartureSoundPending.load(); }));
  EXPECT_EQ(alsa.Streams().size(), 3u) << "nothing is played after the release";
}

}  // namespace
}  // namespace plovik
