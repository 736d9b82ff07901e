#pragma once

#include <atomic>
#include <cstdint>

namespace plovik {

/// A one-bit, lock-free request from the refresh tick (which raises it) to the player thread
/// (which tests and clears it before it plays the clip). Requests of one kind raised before
/// the player looks merge into one cue. Raising a request also wakes the player, which sleeps
/// on `SoundRequestsRaised` while nothing is asked of it.
class TSoundRequest {
 public:
  /// `true` raises the request and wakes the player; `false` takes it down.
  void store(bool raised);
  TSoundRequest& operator=(bool raised) {
    store(raised);
    return *this;
  }
  bool load() const { return flag_.load(); }
  /// Sets the request to `value` and returns what it was; the player's test and clear in one
  /// step. Wakes nobody.
  bool exchange(bool value) { return flag_.exchange(value); }

 private:
  std::atomic<bool> flag_{false};
};

extern TSoundRequest ArrivalSoundPending;
extern TSoundRequest DepartureSoundPending;

/// Counts every raise of either request (wrapping). The player reads it before it looks at
/// the requests and sleeps until it differs (`std::atomic::wait`): a raise after that read
/// changes it, so no request is left waiting for a player that sleeps.
extern std::atomic<uint32_t> SoundRequestsRaised;

/// Wakes the player without raising a request, so it passes once more (tests that end one).
void WakePlayer();

}  // namespace plovik
