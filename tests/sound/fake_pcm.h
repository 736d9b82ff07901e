#pragma once

// A stand-in for the ALSA library, built as a loadable module for the error paths that the
// real library cannot be made to take on demand (a recovered write) and for checking the
// exact arguments of each call. It defines the six PCM functions with C linkage and keeps a
// script of results and a record of the calls, reached through `PlovikFakePcm`.

#include <string>
#include <vector>

#include "sound/alsa_pcm.h"

namespace plovik::testing {

struct FakePcm {
  // Script: what each function returns.
  int openResult = 0;
  int setParamsResult = 0;
  snd_pcm_sframes_t writeiResult = 0;  ///< 0 means "all frames asked for"
  int recoverResult = 0;

  // Record.
  std::vector<std::string> calls;  ///< function names without the "snd_pcm_" prefix
  bool foreignHandle = false;      ///< a call got a handle other than the one opened
  std::string device;
  int stream = -1, mode = -1, format = -1, access = -1, softResample = -1;
  unsigned channels = 0, rate = 0, latency = 0;
  const void* buffer = nullptr;
  snd_pcm_uframes_t frames = 0;
  int recoverErr = 0, recoverSilent = -1;
  /// What the module's initialiser did to the rounding mode of the loading thread.
  int roundingSetByInit = -1;

  void Reset() {
    int init = roundingSetByInit;
    *this = FakePcm{};
    roundingSetByInit = init;
  }
};

}  // namespace plovik::testing

/// The module's one instance.
extern "C" plovik::testing::FakePcm* PlovikFakePcm();
using PlovikFakePcmFn = plovik::testing::FakePcm* (*)();
