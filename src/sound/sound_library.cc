#include "sound/sound_library.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "os/shared_library.h"
#include "sound/alsa_pcm.h"
#include "sound/sound_clips.h"

namespace plovik {
namespace {

// The loaded audio library and what was resolved from it.
//
// Invariant: `SoundLibrary` is replaced or released only with `lock` held and `playing`
// false. `PlaySound` sets `playing` under the lock before it calls into the library and
// clears it after its `snd_pcm_close`, so the library is never released under a playback.
// The lock itself is held only for those short steps, never across a call into ALSA, so
// `UnloadSoundLibrary` can give up on a device that never answers.
struct SoundBinding {
  std::mutex lock;
  std::condition_variable idle;  ///< notified when `playing` goes back to false
  bool playing = false;
  bool closing = false;        ///< set by the release; no playback starts after it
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

/// Marks the start of a playback: the entry points to use, or none when nothing may play.
std::optional<PcmEntryPoints> BeginPlayback(SoundBinding& binding) {
  std::lock_guard guard(binding.lock);
  // A library lacking any entry point is as good as none: nothing is called through it.
  if (binding.closing || !binding.SoundLibrary || !binding.pcm.Complete()) return std::nullopt;
  binding.playing = true;
  return binding.pcm;
}

/// Clears `playing` when the playback is over, however it ends.
class PlaybackScope {
 public:
  explicit PlaybackScope(SoundBinding& binding) : binding_(binding) {}
  PlaybackScope(const PlaybackScope&) = delete;
  PlaybackScope& operator=(const PlaybackScope&) = delete;
  ~PlaybackScope() {
    {
      std::lock_guard guard(binding_.lock);
      binding_.playing = false;
    }
    binding_.idle.notify_all();
  }

 private:
  SoundBinding& binding_;
};

}  // namespace

void LoadSoundLibrary(const char* fileName) {
  SoundBinding& binding = Binding();
  std::unique_lock guard(binding.lock);
  binding.idle.wait(guard, [&] { return !binding.playing; });
  binding.closing = false;
  binding.pcm = {};
  binding.SoundLibrary = SharedLibrary::Open(fileName);
  const SharedLibrary& lib = binding.SoundLibrary;
  if (!lib) return;  // no audio library: the program stays silent
  binding.pcm.open = lib.Function<SndPcmOpenFn>("snd_pcm_open");
  binding.pcm.setParams = lib.Function<SndPcmSetParamsFn>("snd_pcm_set_params");
  binding.pcm.writei = lib.Function<SndPcmWriteiFn>("snd_pcm_writei");
  binding.pcm.recover = lib.Function<SndPcmRecoverFn>("snd_pcm_recover");
  binding.pcm.nonblock = lib.Function<SndPcmNonblockFn>("snd_pcm_nonblock");
  binding.pcm.drain = lib.Function<SndPcmDrainFn>("snd_pcm_drain");
  binding.pcm.close = lib.Function<SndPcmCloseFn>("snd_pcm_close");
}

void UnloadSoundLibrary() {
  SoundBinding& binding = Binding();
  std::unique_lock guard(binding.lock);
  binding.closing = true;
  // A device that never answers (a stalled sound server, a file plugin writing to a FIFO
  // nobody reads: that open(2) waits whatever mode ALSA was asked for) must not hold the
  // window open. Past the limit the library stays loaded under the stuck playback; the
  // process is ending, and `closing` keeps any later cue from starting.
  if (!binding.idle.wait_for(guard, std::chrono::milliseconds(kReleaseWaitMillis),
                             [&] { return !binding.playing; })) {
    return;
  }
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
  const std::optional<PcmEntryPoints> entryPoints = BeginPlayback(binding);
  if (!entryPoints) return false;
  PlaybackScope scope(binding);
  const PcmEntryPoints& pcm = *entryPoints;

  snd_pcm_t* handle = nullptr;
  // Opened non-blocking, a busy or missing device refuses at once and the cue is skipped;
  // nothing is open to close.
  if (pcm.open(&handle, kPcmDeviceName, kPcmStreamPlayback, kPcmOpenNonblock) != 0) {
    return false;
  }
  OpenPcm device(handle, pcm.close);
  if (pcm.setParams(device.get(), kPcmFormatS16Le, kPcmAccessRwInterleaved, kPcmChannels, kPcmRate,
                    kPcmSoftResample, kPcmLatencyMicros) != 0) {
    return false;  // closed by `device`, not drained
  }
  // Blocking from here on: the write waits for room in the buffer instead of failing with
  // EAGAIN, and the drain for the end of the clip.
  if (pcm.nonblock(device.get(), kPcmBlockingIo) != 0) return false;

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
