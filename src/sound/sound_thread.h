#pragma once

#include <cstdint>
#include <functional>

#include "toolkit/thread.h"

namespace plovik {

/// Something that plays one clip of the given kind; `PlaySound` in the program.
using PlayFn = std::function<bool(int32_t kind)>;

/// One pass of the player: if `ArrivalSoundPending` is set, clears it and then plays kind
/// 1; then, if `DepartureSoundPending` is set, clears it and then plays kind 2. Each flag
/// is cleared before its clip starts, so requests raised before the clear merge into that
/// clip and a request raised while it plays waits for a later pass. Results are ignored.
void PlayPendingCues(const PlayFn& play);

/// The player thread: runs `PlayPendingCues(PlaySound)` and then sleeps 100 ms, without
/// end. It never looks for a stop request and ends with the process. The program creates
/// it once and calls `Start(kWorkerStackSize)`, after `LoadSoundLibrary`.
class TSoundThread : public TThread {
 protected:
  void Execute() override;
};

}  // namespace plovik
