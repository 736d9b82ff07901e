// The steps of PlaySound, checked call by call against a scripted stand-in for the ALSA
// library loaded through the same run-time binding (the real library is exercised in
// play_sound_test.cc; it cannot be made to report a recoverable write error on demand).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <string>
#include <vector>

#include "fake_library.h"
#include "sound/sound_clips.h"
#include "sound/sound_library.h"

namespace plovik {
namespace {

using testing::FakeLibrary;
using testing::FakePcm;
using Calls = std::vector<std::string>;

// Each case scripts the fake's answers and expects the calls PlaySound makes. A failed open ends
// at once without a close. A failed set_params or nonblock still closes the handle. A negative
// writei count goes to recover, then drain and close, and recover's answer decides the result. A
// positive short count such as 100 still counts as success. Kinds 1 and 2 write a clip; other
// kinds, 7 and 0 here, skip writei but still open and configure the device.
TEST(PlaySoundSteps, ResultAndCallsFollowTheDevicesAnswers) {
  const struct {
    const char* what;
    int32_t kind;
    int openResult, setParamsResult, nonblockResult;
    snd_pcm_sframes_t writeiResult;
    int recoverResult;
    bool result;
    Calls calls;
  } cases[] = {
      {"clip played",
       1,
       0,
       0,
       0,
       0,
       0,
       true,
       {"open", "set_params", "nonblock", "writei", "drain", "close"}},
      {"busy device", 1, -EBUSY, 0, 0, 0, 0, false, {"open"}},
      {"not configurable", 2, 0, -EINVAL, 0, 0, 0, false, {"open", "set_params", "close"}},
      {"blocking mode refused",
       1,
       0,
       0,
       -EINVAL,
       0,
       0,
       false,
       {"open", "set_params", "nonblock", "close"}},
      {"underrun, recovered",
       1,
       0,
       0,
       0,
       -EPIPE,
       0,
       true,
       {"open", "set_params", "nonblock", "writei", "recover", "drain", "close"}},
      {"write error, recovery fails",
       2,
       0,
       0,
       0,
       -EIO,
       -EIO,
       false,
       {"open", "set_params", "nonblock", "writei", "recover", "drain", "close"}},
      {"short write is no error",
       1,
       0,
       0,
       0,
       100,
       0,
       true,
       {"open", "set_params", "nonblock", "writei", "drain", "close"}},
      {"other kind", 7, 0, 0, 0, 0, 0, true, {"open", "set_params", "nonblock", "drain", "close"}},
      {"other kind, not configurable",
       0,
       0,
       -EINVAL,
       0,
       0,
       0,
       false,
       {"open", "set_params", "close"}},
  };
  FakeLibrary lib(FAKE_PCM_PATH);
  ASSERT_NE(lib.fake(), nullptr);
  FakePcm& fake = *lib.fake();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset clears the last case's script and record, so every result starts at 0 and each call
    // succeeds unless the case sets otherwise.
    fake.Reset();
    fake.openResult = c.openResult;
    fake.setParamsResult = c.setParamsResult;
    fake.nonblockResult = c.nonblockResult;
    fake.writeiResult = c.writeiResult;
    fake.recoverResult = c.recoverResult;
    EXPECT_EQ(PlaySound(c.kind), c.result);
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_FALSE(fake.foreignHandle) << "every call gets the handle that was opened";
    // Only a negative count sends PlaySound to snd_pcm_recover, which must get that same error
    // code and a silent argument of 0.
    if (c.writeiResult < 0) {
      EXPECT_EQ(fake.recoverErr, c.writeiResult);
      EXPECT_EQ(fake.recoverSilent, 0);
    }
  }
}

TEST(PlaySoundSteps, PlaysEachClipWithTheFixedSettings) {
  FakeLibrary lib(FAKE_PCM_PATH);
  ASSERT_NE(lib.fake(), nullptr);
  FakePcm& fake = *lib.fake();
  const struct {
    int32_t kind;
    const int16_t* clip;
  } cases[] = {{1, ArrivalClip.data()}, {2, DepartureClip.data()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    fake.Reset();
    ASSERT_TRUE(PlaySound(c.kind));
    EXPECT_EQ(fake.device, "default");
    EXPECT_EQ(fake.stream, 0) << "playback";
    EXPECT_EQ(fake.mode, 1) << "opened non-blocking: a busy device refuses at once";
    EXPECT_EQ(fake.nonblockArg, 0) << "then blocking for the write and the drain";
    EXPECT_EQ(fake.format, 2) << "S16_LE";
    EXPECT_EQ(fake.access, 3) << "RW_INTERLEAVED";
    EXPECT_EQ(fake.channels, 1u);
    EXPECT_EQ(fake.rate, 22050u);
    EXPECT_EQ(fake.softResample, 1);
    EXPECT_EQ(fake.latency, 500000u);
    // The write gets the clip's own storage, so the pointer equals the array's data.
    EXPECT_EQ(fake.buffer, c.clip);
    // 17640 frames at 22050 Hz in one channel is 0.8 seconds of sound.
    EXPECT_EQ(fake.frames, 17640u);
  }
}

// This build of the fake has no snd_pcm_drain. PlaySound then makes no call at all, not even open,
// for any kind, so the missing entry point is caught before the device is touched.
TEST(PlaySoundSteps, ALibraryLackingAnEntryPointIsNeverCalled) {
  FakeLibrary lib(FAKE_PCM_WITHOUT_DRAIN_PATH);
  ASSERT_NE(lib.fake(), nullptr) << "the module itself loads";
  for (int32_t kind : {1, 2, 3}) EXPECT_FALSE(PlaySound(kind)) << kind;
  EXPECT_EQ(lib.fake()->calls, Calls{});
}

TEST(LoadSoundLibrary, KeepsTheFloatingPointEnvironment) {
  // This module is loaded by no other test, so its initialiser runs now.
  ASSERT_EQ(dlopen(FAKE_PCM_FOR_FENV_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  // The thread's rounding mode must start at round-to-nearest, or the check after loading proves
  // nothing.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  FakeLibrary lib(FAKE_PCM_FOR_FENV_PATH);
  ASSERT_NE(lib.fake(), nullptr);
  // The initialiser ran during the load and set this thread to FE_UPWARD. LoadSoundLibrary has to
  // restore the earlier mode before it returns, which the next check confirms.
  ASSERT_EQ(lib.fake()->roundingSetByInit, FE_UPWARD) << "the initialiser changed it";
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
}  // namespace plovik
