#include "sound/sound_requests.h"

namespace plovik {

std::atomic<bool> ArrivalSoundPending{false};
std::atomic<bool> DepartureSoundPending{false};

}  // namespace plovik
