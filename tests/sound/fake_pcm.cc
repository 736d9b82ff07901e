#include "fake_pcm.h"

#include <cfenv>

using plovik::snd_pcm_sframes_t;
using plovik::snd_pcm_t;
using plovik::snd_pcm_uframes_t;
using plovik::testing::FakePcm;

namespace {

FakePcm state;
// The handle the fake gives out; only its address matters.
char device;
snd_pcm_t* const kHandle = reinterpret_cast<snd_pcm_t*>(&device);

void Record(const char* name, snd_pcm_t* pcm) {
  state.calls.emplace_back(name);
  if (pcm != kHandle) state.foreignHandle = true;
}

// Like some real libraries, this one changes the floating-point environment when it is
// loaded (a static initialiser, run after `state`'s, which is earlier in this file).
struct ChangeRoundingOnLoad {
  ChangeRoundingOnLoad() {
    std::fesetround(FE_UPWARD);
    state.roundingSetByInit = FE_UPWARD;
  }
} changeRoundingOnLoad;

}  // namespace

extern "C" {

FakePcm* PlovikFakePcm() { return &state; }

int snd_pcm_open(snd_pcm_t** pcm, const char* name, int stream, int mode) {
  state.calls.emplace_back("open");
  state.device = name;
  state.stream = stream;
  state.mode = mode;
  if (state.openResult == 0) *pcm = kHandle;
  return state.openResult;
}

int snd_pcm_set_params(snd_pcm_t* pcm, int format, int access, unsigned channels, unsigned rate,
                       int softResample, unsigned latency) {
  Record("set_params", pcm);
  state.format = format;
  state.access = access;
  state.channels = channels;
  state.rate = rate;
  state.softResample = softResample;
  state.latency = latency;
  return state.setParamsResult;
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t frames) {
  Record("writei", pcm);
  state.buffer = buffer;
  state.frames = frames;
  return state.writeiResult != 0 ? state.writeiResult : static_cast<snd_pcm_sframes_t>(frames);
}

int snd_pcm_recover(snd_pcm_t* pcm, int err, int silent) {
  Record("recover", pcm);
  state.recoverErr = err;
  state.recoverSilent = silent;
  return state.recoverResult;
}

#ifndef FAKE_PCM_WITHOUT_DRAIN
int snd_pcm_drain(snd_pcm_t* pcm) {
  Record("drain", pcm);
  return 0;
}
#endif

int snd_pcm_close(snd_pcm_t* pcm) {
  Record("close", pcm);
  return 0;
}

}  // extern "C"
