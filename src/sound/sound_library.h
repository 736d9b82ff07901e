#pragma once

#include <cstdint>

#include "sound/sound_constants.h"

namespace plovik {

/// Loads the audio library by file name with lazy binding and resolves its seven PCM entry
/// points by name ("snd_pcm_open", "snd_pcm_set_params", "snd_pcm_writei",
/// "snd_pcm_recover", "snd_pcm_nonblock", "snd_pcm_drain", "snd_pcm_close"). When the file cannot
/// be loaded the library stays absent and the program is silent; nothing is reported. The
/// floating-point environment is the same after the call as before it. The program calls
/// it once, with the default name, before the player thread exists; `fileName` lets tests
/// load another library. A library already loaded is released first, once no clip plays.
void LoadSoundLibrary(const char* fileName = kSoundLibraryName);

/// Releases the audio library if one is loaded; afterwards every `PlaySound` returns false
/// without touching it. Waits for a clip that is playing to finish, but for no longer than
/// `kReleaseWaitMillis`: a playback still running then (a device that never answers) keeps
/// the library loaded, since it is never released under a playback.
void UnloadSoundLibrary();

/// Plays one clip on ALSA's "default" PCM device and returns once it has been played out:
/// kind 1 plays `ArrivalClip`, kind 2 `DepartureClip`; any other kind opens, configures,
/// drains and closes the device without writing. The device is opened and closed around
/// the clip; it is opened non-blocking, so a busy device fails the cue at once, and then
/// switched to blocking writes. Returns true when the device was opened and configured and the
/// write, after at most one recovery, did not end in an error; false at once when no complete
/// library is loaded. Never reports anything.
bool PlaySound(int32_t kind);

}  // namespace plovik
