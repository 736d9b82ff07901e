#include "sound/sound_thread.h"

#include <chrono>
#include <thread>

#include "sound/sound_constants.h"
#include "sound/sound_library.h"
#include "sound/sound_requests.h"

namespace plovik {

void PlayPendingCues(const PlayFn& play) {
  // exchange() tests and clears in one step, so a request raised between a separate test
  // and clear could not be lost.
  if (ArrivalSoundPending.exchange(false)) play(kArrivalSound);
  if (DepartureSoundPending.exchange(false)) play(kDepartureSound);
}

void TSoundThread::Execute() {
  const PlayFn play = PlaySound;
  for (;;) {
    PlayPendingCues(play);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPlayerPollMillis));
  }
}

}  // namespace plovik
