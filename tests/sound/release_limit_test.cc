// The release of the library at close against a device that stops answering, with a real
// player thread and the scripted stand-in for ALSA (its snd_pcm_set_params can be made to
// block the way the file plugin's open of an unread FIFO does). Run again under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fake_library.h"
#include "sound/sound_library.h"
#include "support/wait_for.h"

namespace plovik {
namespace {

using namespace std::chrono_literals;
using testing::FakeLibrary;
using testing::FakePcmStall;
using testing::WaitFor;

/// A pipe whose read end stalls the fake device until `Unstick` (or destruction).
class Stall {
 public:
  explicit Stall(FakePcmStall& control) : control_(control) {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    control_.stallFd = fds_[0];
  }
  Stall(const Stall&) = delete;
  Stall& operator=(const Stall&) = delete;
  ~Stall() {
    Unstick();
    control_.stallFd = -1;
    if (fds_[0] >= 0) close(fds_[0]);
  }
  bool ok() const { return fds_[0] >= 0; }
  /// Lets a call that waits go on, and every later one too.
  void Unstick() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  FakePcmStall& control_;
  int fds_[2] = {-1, -1};
};

TEST(SoundRelease, GivesUpOnAPlaybackThatNeverEndsAndKeepsTheLibraryUnderIt) {
  FakeLibrary lib(FAKE_PCM_PATH);
  ASSERT_NE(lib.stall(), nullptr);
  FakePcmStall& control = *lib.stall();
  lib.fake()->Reset();
  control.configFreed = 0;
  Stall stall(control);
  ASSERT_TRUE(stall.ok());

  std::atomic<int> played{-1};  // -1 while PlaySound has not returned
  std::thread player([&] { played = PlaySound(1) ? 1 : 0; });
  ASSERT_TRUE(WaitFor([&] { return control.stalled.load() == 1; }));

  auto release = std::async(std::launch::async, UnloadSoundLibrary);
  const bool returned = release.wait_for(10s) == std::future_status::ready;
  EXPECT_TRUE(returned) << "the close waits for a device that never answers";
  EXPECT_EQ(control.stalled.load(), 1) << "the release returned while the playback is stuck";
  EXPECT_EQ(played.load(), -1);
  EXPECT_EQ(control.configFreed.load(), 0) << "the library was released under a playback";

  // Once the device answers, the cue that was stuck ends normally on the library that was
  // kept, and no cue starts after the close.
  stall.Unstick();
  player.join();
  release.wait();
  EXPECT_EQ(played.load(), 1);
  EXPECT_EQ(control.configFreed.load(), 0);
  const std::vector<std::string> callsOfTheStuckCue = lib.fake()->calls;
  EXPECT_FALSE(PlaySound(2));
  EXPECT_EQ(lib.fake()->calls, callsOfTheStuckCue) << "a cue was attempted after the close";
}

TEST(SoundRelease, WaitsForAPlaybackThatEndsAndReleasesOnlyAfterItsClose) {
  FakeLibrary lib(FAKE_PCM_PATH);
  ASSERT_NE(lib.stall(), nullptr);
  FakePcmStall& control = *lib.stall();
  lib.fake()->Reset();
  control.configFreed = 0;
  control.openAtConfigFree = -1;
  Stall stall(control);
  ASSERT_TRUE(stall.ok());

  std::atomic<int> played{-1};
  std::thread player([&] { played = PlaySound(1) ? 1 : 0; });
  ASSERT_TRUE(WaitFor([&] { return control.stalled.load() == 1; }));
  auto release = std::async(std::launch::async, UnloadSoundLibrary);
  // The device answers well within the release's patience (about one clip).
  stall.Unstick();
  ASSERT_EQ(release.wait_for(10s), std::future_status::ready);
  player.join();
  EXPECT_EQ(played.load(), 1);
  EXPECT_EQ(control.configFreed.load(), 1) << "the library was released";
  EXPECT_EQ(control.openAtConfigFree.load(), 0) << "only after the device was closed";
  EXPECT_FALSE(PlaySound(1));
}

}  // namespace
}  // namespace plovik
