#include "sound/sound_requests.h"

namespace plovik {

TSoundRequest ArrivalSoundPending;
TSoundRequest DepartureSoundPending;
std::atomic<uint32_t> SoundRequestsRaised{0};

void TSoundRequest::store(bool raised) {
  // The flag first, then the count: a player that sees the new count sees the flag too.
  flag_.store(raised);
  if (raised) WakePlayer();
}

void WakePlayer() {
  SoundRequestsRaised.fetch_add(1);
  SoundRequestsRaised.notify_one();
}

}  // namespace plovik
