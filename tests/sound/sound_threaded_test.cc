// The player thread and the release of the library at close, with real threads and the
// real ALSA library writing to files. Run again under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "alsa_test_config.h"
#include "sound/sound_clips.h"
#include "sound/sound_library.h"
#include "sound/sound_requests.h"
#include "sound/sound_thread.h"
#include "support/wait_for.h"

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
