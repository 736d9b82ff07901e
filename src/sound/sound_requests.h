#pragma once

#include <atomic>

namespace plovik {

// One-bit requests from the refresh tick (which sets them) to the player thread (which
// tests and clears each before it plays the clip). Requests of one kind raised before the
// player looks merge into one cue.
extern std::atomic<bool> ArrivalSoundPending;
extern std::atomic<bool> DepartureSoundPending;

}  // namespace plovik
