#pragma once

#include <cstddef>
#include <cstdint>

namespace plovik {

/// File name of the ALSA library, found by the dynamic loader's usual search.
inline constexpr const char* kSoundLibraryName = "libasound.so.2";

// Playback settings of every cue. The numeric values are ALSA's published enum values
// (SND_PCM_STREAM_PLAYBACK, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED): the
// program builds without ALSA's headers.
inline constexpr const char* kPcmDeviceName = "default";
inline constexpr int kPcmStreamPlayback = 0;
/// SND_PCM_NONBLOCK: a device that is busy refuses the open at once instead of holding the
/// player until it is free.
inline constexpr int kPcmOpenNonblock = 1;
/// Argument of `snd_pcm_nonblock` that puts an open device back into blocking mode, so the
/// write waits for room and the drain for the end of the clip.
inline constexpr int kPcmBlockingIo = 0;
inline constexpr int kPcmFormatS16Le = 2;
inline constexpr int kPcmAccessRwInterleaved = 3;
inline constexpr unsigned kPcmChannels = 1;
inline constexpr unsigned kPcmRate = 22050;
inline constexpr int kPcmSoftResample = 1;
inline constexpr unsigned kPcmLatencyMicros = 500000;
/// `snd_pcm_recover` may print a message when it recovers; 0 lets it (ALSA's default).
inline constexpr int kPcmRecoverSilent = 0;

/// Samples (= frames, one channel) in each clip: 0.8 s at `kPcmRate`.
inline constexpr std::size_t kClipFrames = 17640;

/// Sound kinds passed to `PlaySound`.
inline constexpr int32_t kArrivalSound = 1;
inline constexpr int32_t kDepartureSound = 2;

/// How long `UnloadSoundLibrary` waits for a playback to end: about one clip, with room for
/// the device's open and drain. A playback still running then is left alone.
inline constexpr unsigned kReleaseWaitMillis = 1000;

}  // namespace plovik
