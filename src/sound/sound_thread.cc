#include "sound/sound_thread.h"

#include "sound/sound_library.h"
#include "sound/sound_requests.h"

namespace plovik {

void PlayPendingCues(const PlayFn& play) {
  // exchange() tests and clears in one step, so a request raised between a separate test
  // and clear could not be lost.
  if (ArrivalSoundPending.exchange(false)) play(kArrivalSound);
  if (DepartureSoundPending.exchange(false)) play(kDepartureSound);
}

void RunPlayer(const PlayFn& play, const std::function<bool()>& keepGoing) {
  while (keepGoing()) {
    // Read before the pass: a request raised during or after it changes the count, so the
    // wait below returns at once and the next pass takes it.
    const uint32_t seen = SoundRequestsRaised.load();
    PlayPendingCues(play);
    SoundRequestsRaised.wait(seen);
  }
}

void TSoundThread::Execute() {
  RunPlayer(PlaySound, [] { return true; });
}

}  // namespace plovik
