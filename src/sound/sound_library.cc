#include "sound/sound_library.h"

#include <mutex>

#include "os/shared_library.h"
#include "sound/alsa_pcm.h"
#include "sound/sound_clips.h"

namespace plovik {
namespace {

// The loaded audio library and what was resolved from it.
//
// Invariant: `lock` is held by `PlaySound` from its test of `SoundLibrary` to its
// `snd_pcm_close`, and by `LoadSoundLibrary` and `UnloadSoundLibrary` for all their work.
// So the library is never released while a playback is between those two points, and a
// `PlaySound` that starts after the release finds `SoundLibrary` empty and returns without
// calling into it. The price is that a close of the window during a clip waits for that
// clip (at most about a second); the GUI thread never waits for sound otherwise.
struct SoundBinding {
  std::mutex lock;
  SharedLibrary SoundLibrary;  ///< empty until loaded, and again after release
  PcmEntryPoints pcm;          ///< all null while `SoundLibrary` is empty
};

// Never destroyed: the player thread is detached and may still be inside `PlaySound` while
// the process runs its exit handlers, so neither the lock nor the library may be torn down
// by static destruction.
SoundBinding& Binding() {
  static SoundBinding* const binding = new SoundBinding;
  return *binding;
}

const int16_t* ClipOf(int32_t kind) {
  switch (kind) {
    case kArrivalSound:
      return ArrivalClip.data();
    case kDepartureSound:
      return DepartureClip.data();
    default:
      return nullptr;
  }
}

/// Closes an open PCM handle when it goes out of scope.
class OpenPcm {
 public:
  OpenPcm(snd_pcm_t* pcm, SndPcmCloseFn close) : pcm_(pcm), close_(close) {}
  OpenPcm(const OpenPcm&) = delete;
  OpenPcm& operator=(const OpenPcm&) = delete;
  // The result of the close is of no use: the cue is over either way.
  ~OpenPcm() { close_(pcm_); }

  snd_pcm_t* get() const { return pcm_; }

 private:
  snd_pcm_t* pcm_;
  SndPcmCloseFn close_;
};

}  // namespace

void LoadSoundLibrary(const char* fileName) {
  SoundBinding& binding = Binding();
  std::lock_guard guard(binding.lock);
  binding.pcm = {};
  binding.SoundLibrary = SharedLibrary::Open(fileName);
  const SharedLibrary& lib = binding.SoundLibrary;
  if (!lib) return;  // no audio library: the program stays silent
  binding.pcm.open = lib.Function<SndPcmOpenFn>("snd_pcm_open");
  binding.pcm.setParams = lib.Function<SndPcmSetParamsFn>("snd_pcm_set_params");
  binding.pcm.writei = lib.Function<SndPcmWriteiFn>("snd_pcm_writei");
  binding.pcm.recover = lib.Function<SndPcmRecoverFn>("snd_pcm_recover");
  binding.pcm.drain = lib.Function<SndPcmDrainFn>("snd_pcm_drain");
  binding.pcm.close = lib.Function<SndPcmCloseFn>("snd_pcm_close");
}

void UnloadSoundLibrary() {
  SoundBinding& binding = Binding();
  std::lock_guard guard(binding.lock);
  binding.pcm = {};
  // The first open parses ALSA's configuration into a tree that the library keeps in its
  // own data; once the library is gone nothing refers to it, so hand it back first. A
  // library that is not ALSA (tests load stand-ins) may lack the function.
  using FreeGlobalConfigFn = int (*)();
  if (binding.SoundLibrary) {
    if (auto freeConfig =
            binding.SoundLibrary.Function<FreeGlobalConfigFn>("snd_config_update_free_global")) {
      freeConfig();
    }
  }
  binding.SoundLibrary.Close();
}

bool PlaySound(int32_t kind) {
  SoundBinding& binding = Binding();
  std::lock_guard guard(binding.lock);
  const PcmEntryPoints& pcm = binding.pcm;
  // A library lacking any entry point is as good as none: nothing is called through it.
  if (!binding.SoundLibrary || !pcm.Complete()) return false;

  snd_pcm_t* handle = nullptr;
  // Busy or missing device: the cue is skipped, and nothing is open to close.
  if (pcm.open(&handle, kPcmDeviceName, kPcmStreamPlayback, kPcmOpenBlocking) != 0) {
    return false;
  }
  OpenPcm device(handle, pcm.close);
  if (pcm.setParams(device.get(), kPcmFormatS16Le, kPcmAccessRwInterleaved, kPcmChannels, kPcmRate,
                    kPcmSoftResample, kPcmLatencyMicros) != 0) {
    return false;  // closed by `device`, not drained
  }

  bool result = true;
  snd_pcm_sframes_t frames = 0;
  if (const int16_t* clip = ClipOf(kind)) frames = pcm.writei(device.get(), clip, kClipFrames);
  if (frames < 0) {
    // One recovery (an underrun or a suspend can be recovered); the rest of the clip is not
    // written again.
    frames = pcm.recover(device.get(), static_cast<int>(frames), kPcmRecoverSilent);
    if (frames < 0) result = false;
  }
  pcm.drain(device.get());  // waits until the clip has been played out; result not needed
  return result;
}

}  // namespace plovik
