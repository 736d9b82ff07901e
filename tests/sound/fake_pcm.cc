#include "fake_pcm.h"

#include <unistd.h>

#include <cfenv>

using plovik::snd_pcm_sframes_t;
using plovik::snd_pcm_t;
using plovik::snd_pcm_uframes_t;
using plovik::testing::FakePcm;
using plovik::testing::FakePcmStall;

namespace {

FakePcm state;
FakePcmStall stall;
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
FakePcmStall* PlovikFakePcmStall() { return &stall; }

int snd_pcm_open(snd_pcm_t** pcm, const char* name, int stream, int mode) {
  state.calls.emplace_back("open");
  state.device = name;
  state.stream = stream;
  state.mode = mode;
  if (state.openResult == 0) {
    *pcm = kHandle;
    stall.openDevices.fetch_add(1);
  }
  return state.openResult;
}

int snd_pcm_set_params(snd_pcm_t* pcm, int format, int access, unsigned channels, unsigned rate,
                       int softResample, unsigned latency) {
  Record("set_params", pcm);
  if (int fd = stall.stallFd.load(); fd >= 0) {
    stall.stalled.fetch_add(1);
    char byte;
    // Returns once the test writes a byte or closes the pipe; either way the call goes on.
    [[maybe_unused]] ssize_t n = read(fd, &byte, 1);
    stall.stalled.fetch_sub(1);
  }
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

int snd_pcm_nonblock(snd_pcm_t* pcm, int nonblock) {
  Record("nonblock", pcm);
  state.nonblockArg = nonblock;
  return state.nonblockResult;
}

#ifndef FAKE_PCM_WITHOUT_DRAIN
int snd_pcm_drain(snd_pcm_t* pcm) {
  Record("drain", pcm);
  return 0;
}
#endif

int snd_pcm_close(snd_pcm_t* pcm) {
  Record("close", pcm);
  stall.openDevices.fetch_sub(1);
  return 0;
}

// Called by the release of the library just before it is unloaded.
int snd_config_update_free_global() {
  stall.openAtConfigFree.store(stall.openDevices.load());
  stall.configFreed.fetch_add(1);
  return 0;
}

}  // extern "C"
