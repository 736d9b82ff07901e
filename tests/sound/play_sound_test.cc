// PlaySound through the real ALSA library, with the process's ALSA configuration replaced
// by one whose "default" device writes raw samples to a file.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "alsa_test_config.h"
#include "sound/sound_clips.h"
#include "sound/sound_library.h"

namespace plovik {
namespace {

using testing::AlsaTestConfig;
using testing::ReadSamples;

std::vector<int16_t> Samples(const std::array<int16_t, kClipFrames>& clip) {
  return {clip.begin(), clip.end()};
}

/// The library is loaded afresh for each test and released after it, so no test sees
/// another's configuration or library.
class PlaySoundThroughAlsa : public ::testing::Test {
 protected:
  void TearDown() override { UnloadSoundLibrary(); }
};

TEST_F(PlaySoundThroughAlsa, EachKindWritesExactlyItsClip) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice());
  LoadSoundLibrary();
  const struct {
    int32_t kind;
    const std::array<int16_t, kClipFrames>& clip;
  } cases[] = {{1, ArrivalClip}, {2, DepartureClip}, {1, ArrivalClip}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(PlaySound(c.kind));
    std::vector<int16_t> written = ReadSamples(alsa.Output());
    ASSERT_EQ(written.size(), kClipFrames);
    EXPECT_EQ(written, Samples(c.clip));
  }
}

TEST_F(PlaySoundThroughAlsa, OtherKindsOpenTheDeviceWriteNothingAndSucceed) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice(/*truncate=*/false));
  LoadSoundLibrary();
  for (int32_t kind : {0, 3, -1, 12, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(PlaySound(kind));
  }
  for (const auto& stream : alsa.Streams()) {
    EXPECT_EQ(std::filesystem::file_size(stream), 0u) << stream;
  }
  // The device still works for a real cue afterwards.
  ASSERT_TRUE(PlaySound(2));
  ASSERT_FALSE(alsa.Streams().empty());
  EXPECT_EQ(ReadSamples(alsa.Streams().back()), Samples(DepartureClip));
}

TEST_F(PlaySoundThroughAlsa, DeviceFailuresMakeASilentFalse) {
  const struct {
    const char* what;
    const char* pcmDefault;
  } cases[] = {
      {"cannot be opened", "type plug\n  slave.pcm \"plovik_no_such_device\""},
      // A mu-law device: S16_LE cannot be configured on it.
      {"cannot be configured", "type mulaw\n  slave { pcm { type null } format S16_LE }"},
      // The file device's writes fail (ENOSPC); writei reports EIO, which no recovery mends.
      {"write fails", "type file\n  slave.pcm { type null }\n  file \"/dev/full\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AlsaTestConfig alsa(c.pcmDefault);
    LoadSoundLibrary();
    EXPECT_FALSE(PlaySound(1));
    EXPECT_FALSE(PlaySound(2));
    UnloadSoundLibrary();
  }
}

TEST_F(PlaySoundThroughAlsa, AfterAFailedCueTheNextOnePlays) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice());
  LoadSoundLibrary();
  // The device's output file cannot be created while a directory stands in its place.
  std::filesystem::create_directory(alsa.Output());
  EXPECT_FALSE(PlaySound(1));
  std::filesystem::remove(alsa.Output());
  ASSERT_TRUE(PlaySound(1));
  EXPECT_EQ(ReadSamples(alsa.Output()), Samples(ArrivalClip));
}

TEST_F(PlaySoundThroughAlsa, WithoutTheLibraryNothingPlays) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice(/*truncate=*/false));
  LoadSoundLibrary("/nonexistent/libasound.so.2");
  for (int32_t kind : {1, 2, 3}) EXPECT_FALSE(PlaySound(kind)) << kind;
  EXPECT_TRUE(alsa.Streams().empty());
}

TEST_F(PlaySoundThroughAlsa, NothingPlaysAfterTheLibraryIsReleased) {
  AlsaTestConfig alsa(AlsaTestConfig::FileDevice(/*truncate=*/false));
  LoadSoundLibrary();
  ASSERT_TRUE(PlaySound(1));
  ASSERT_EQ(alsa.Streams().size(), 1u);
  UnloadSoundLibrary();
  for (int32_t kind : {1, 2, 3}) EXPECT_FALSE(PlaySound(kind)) << kind;
  UnloadSoundLibrary();  // a second release is harmless
  EXPECT_FALSE(PlaySound(1));
  EXPECT_EQ(alsa.Streams().size(), 1u);
}

}  // namespace
}  // namespace plovik
