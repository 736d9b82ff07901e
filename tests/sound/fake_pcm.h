#pragma once

// A stand-in for the ALSA library, built as a loadable module for the error paths that the
// real library cannot be made to take on demand (a recovered write) and for checking the
// exact arguments of each call. It defines the seven PCM functions with C linkage and keeps a
// script of results and a record of the calls, reached through `PlovikFakePcm`.

#include <atomic>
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
  int nonblockResult = 0;

  // Record.
  std::vector<std::string> calls;  ///< function names without the "snd_pcm_" prefix
  bool foreignHandle = false;      ///< a call got a handle other than the one opened
  std::string device;
  int stream = -1, mode = -1, format = -1, access = -1, softResample = -1;
  unsigned channels = 0, rate = 0, latency = 0;
  const void* buffer = nullptr;
  snd_pcm_uframes_t frames = 0;
  int recoverErr = 0, recoverSilent = -1;
  int nonblockArg = -1;  ///< what the last snd_pcm_nonblock asked for
  /// What the module's initialiser did to the rounding mode of the loading thread.
  int roundingSetByInit = -1;

  void Reset() {
    int init = roundingSetByInit;
    *this = FakePcm{};
    roundingSetByInit = init;
  }
};

/// A device that stops answering, shared between the test and a player thread (so, unlike
/// `FakePcm`, made of atomics). While `stallFd` holds a descriptor, snd_pcm_set_params
/// blocks in read(2) on it, as ALSA's file plugin blocks in open(2) of a FIFO that nobody
/// reads, until the test writes a byte or closes the other end.
struct FakePcmStall {
  std::atomic<int> stallFd{-1};
  std::atomic<int> stalled{0};            ///< calls now waiting on `stallFd`
  std::atomic<int> configFreed{0};        ///< calls of snd_config_update_free_global
  std::atomic<int> openDevices{0};        ///< handles opened and not yet closed
  std::atomic<int> openAtConfigFree{-1};  ///< `openDevices` when the configuration was freed
};

}  // namespace plovik::testing

/// The module's one instance.
extern "C" plovik::testing::FakePcm* PlovikFakePcm();
using PlovikFakePcmFn = plovik::testing::FakePcm* (*)();
extern "C" plovik::testing::FakePcmStall* PlovikFakePcmStall();
using PlovikFakePcmStallFn = plovik::testing::FakePcmStall* (*)();
