#pragma once

#include <cstdint>
#include <functional>

#include "os/thread.h"

namespace plovik {

/// Something that plays one clip of the given kind; `PlaySound` in the program.
using PlayFn = std::function<bool(int32_t kind)>;

/// One pass of the player: if `ArrivalSoundPending` is set, clears it and then plays kind
/// 1; then, if `DepartureSoundPending` is set, clears it and then plays kind 2. Each flag
/// is cleared before its clip starts, so requests raised before the clear merge into that
/// clip and a request raised while it plays waits for a later pass. Results are ignored.
void PlayPendingCues(const PlayFn& play);

/// The player's loop: while `keepGoing()` answers true, one `PlayPendingCues(play)` pass,
/// then a sleep until a request is raised (or `WakePlayer` is called) after the pass began.
/// It uses no processor time while nothing is asked of it.
void RunPlayer(const PlayFn& play, const std::function<bool()>& keepGoing);

/// The player thread: `RunPlayer(PlaySound, ...)` without end. It never looks for a stop
/// request and ends with the process. The program creates it once and calls
/// `Start(kWorkerStackSize)`, after `LoadSoundLibrary`.
class TSoundThread : public TThread {
 protected:
  void Execute() override;
};

}  // namespace plovik
