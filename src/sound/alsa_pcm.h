#pragma once

// The seven functions of ALSA's PCM interface that the player uses, declared here with the
// signatures libasound publishes so the program needs neither ALSA's headers nor a link
// against it. Enum parameters are passed as int, as a C enum is.

namespace plovik {

/// ALSA's PCM handle; only ever seen through a pointer.
struct snd_pcm_t;
using snd_pcm_sframes_t = long;
using snd_pcm_uframes_t = unsigned long;

using SndPcmOpenFn = int (*)(snd_pcm_t** pcm, const char* name, int stream, int mode);
using SndPcmSetParamsFn = int (*)(snd_pcm_t* pcm, int format, int access, unsigned channels,
                                  unsigned rate, int softResample, unsigned latencyMicros);
using SndPcmWriteiFn = snd_pcm_sframes_t (*)(snd_pcm_t* pcm, const void* buffer,
                                             snd_pcm_uframes_t frames);
using SndPcmRecoverFn = int (*)(snd_pcm_t* pcm, int err, int silent);
using SndPcmNonblockFn = int (*)(snd_pcm_t* pcm, int nonblock);
using SndPcmDrainFn = int (*)(snd_pcm_t* pcm);
using SndPcmCloseFn = int (*)(snd_pcm_t* pcm);

/// The entry points resolved from the loaded library; each is nullptr until resolved.
struct PcmEntryPoints {
  SndPcmOpenFn open = nullptr;
  SndPcmSetParamsFn setParams = nullptr;
  SndPcmWriteiFn writei = nullptr;
  SndPcmRecoverFn recover = nullptr;
  SndPcmNonblockFn nonblock = nullptr;
  SndPcmDrainFn drain = nullptr;
  SndPcmCloseFn close = nullptr;

  bool Complete() const {
    return open != nullptr && setParams != nullptr && writei != nullptr && recover != nullptr &&
           nonblock != nullptr && drain != nullptr && close != nullptr;
  }
};

}  // namespace plovik
