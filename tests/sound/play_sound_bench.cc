// How long one cue takes through ALSA when the "default" device is the null device, with
// and without the file plugin recording it. Not a test: run it by hand.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "alsa_test_config.h"
#include "sound/sound_library.h"

namespace plovik {
namespace {

void PlayThrough(benchmark::State& state, const std::string& pcmDefault) {
  testing::AlsaTestConfig alsa(pcmDefault);
  LoadSoundLibrary();
  for (auto _ : state) {
    if (!PlaySound(1)) {
      state.SkipWithError("PlaySound failed");
      break;
    }
  }
  UnloadSoundLibrary();
}

void BM_PlaySoundNullDevice(benchmark::State& state) { PlayThrough(state, "type null"); }
void BM_PlaySoundFileDevice(benchmark::State& state) {
  PlayThrough(state, testing::AlsaTestConfig::FileDevice());
}
void BM_PlaySoundOtherKind(benchmark::State& state) {
  testing::AlsaTestConfig alsa("type null");
  LoadSoundLibrary();
  for (auto _ : state) benchmark::DoNotOptimize(PlaySound(3));
  UnloadSoundLibrary();
}

BENCHMARK(BM_PlaySoundNullDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySoundFileDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySoundOtherKind)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plovik

BENCHMARK_MAIN();
