#pragma once

#include <array>
#include <cstdint>

#include "sound/sound_constants.h"

namespace plovik {

// The two chimes, generated at build time (src/sound/gen/clip_gen.cc): signed 16-bit
// samples, one channel at `kPcmRate`, 0.8 s each. Both are the same pair of struck notes a
// fifth apart (C3 and G3): `ArrivalClip` rises (low, then high), `DepartureClip` falls.
extern const std::array<int16_t, kClipFrames> ArrivalClip;
extern const std::array<int16_t, kClipFrames> DepartureClip;

}  // namespace plovik
