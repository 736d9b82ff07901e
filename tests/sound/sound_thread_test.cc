// One pass of the player, driven with a recording player in place of PlaySound.

#include "sound/sound_thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sound/sound_requests.h"

namespace plovik {
namespace {

using Kinds = std::vector<int32_t>;

// Kind 1 maps to the arrival flag and any other kind to the departure flag; the test plays only
// kinds 1 and 2.
TSoundRequest& FlagOf(int32_t kind) {
  return kind == 1 ? ArrivalSoundPending : DepartureSoundPending;
}

/// Records the kinds played and whether each kind's flag was already clear at its start;
/// `duringPlay` runs inside each play, as if the tick raised requests meanwhile.
struct Recorder {
  Kinds played;
  // Set if a play began while its own kind's flag was still raised, meaning the request was taken
  // after its clip started instead of before.
  bool flagStillSet = false;
  std::function<void(int32_t kind)> duringPlay;
  bool result = true;

  // The returned function captures this Recorder by pointer, so the Recorder must outlive every
  // call made through it.
  PlayFn Player() {
    return [this](int32_t kind) {
      played.push_back(kind);
      if (FlagOf(kind).load()) flagStillSet = true;
      if (duringPlay) duringPlay(kind);
      return result;
    };
  }
};

class PlayerPass : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // The flags are globals shared with the code under test, so each test and each case starts and
  // ends with both cleared.
  static void Clear() {
    ArrivalSoundPending = false;
    DepartureSoundPending = false;
  }
};

TEST_F(PlayerPass, PlaysWhatWasRequestedInOrder) {
  const struct {
    const char* what;
    int arrivals, departures;  // requests raised before the player looks
    std::function<void(int32_t)> duringPlay;
    bool playerSucceeds;
    Kinds firstPass, secondPass;
  } cases[] = {
      {"nothing raised", 0, 0, nullptr, true, {}, {}},
      {"an arrival", 1, 0, nullptr, true, {1}, {}},
      {"a departure", 0, 1, nullptr, true, {2}, {}},
      {"both raised by one tick", 1, 1, nullptr, true, {1, 2}, {}},
      {"three arrivals before the player looks", 3, 0, nullptr, true, {1}, {}},
      {"departure raised while arrival plays",
       1,
       0,
       [](int32_t kind) {
         // Departure is looked at after arrival in the same pass, so raising it here still gets it
         // played in the first pass.
         if (kind == 1) DepartureSoundPending = true;
       },
       true,
       {1, 2},
       {}},
      {"arrival raised while arrival plays",
       1,
       0,
       [](int32_t kind) {
         // The arrival flag was cleared before this play began, so this new request outlives the
         // first pass and the second pass plays it.
         if (kind == 1) ArrivalSoundPending = true;
       },
       true,
       {1},
       {1}},
      {"a failed cue does not stop the next", 1, 1, nullptr, false, {1, 2}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    // Raising a flag again leaves it true, so repeated requests of one kind merge and three
    // arrivals give one clip.
    for (int i = 0; i < c.arrivals; ++i) ArrivalSoundPending = true;
    for (int i = 0; i < c.departures; ++i) DepartureSoundPending = true;
    Recorder first;
    first.duringPlay = c.duringPlay;
    first.result = c.playerSucceeds;
    PlayPendingCues(first.Player());
    EXPECT_EQ(first.played, c.firstPass);
    EXPECT_FALSE(first.flagStillSet) << "each flag is cleared before its clip starts";
    // A second pass with no effects during play shows what the first pass left behind.
    Recorder second;
    PlayPendingCues(second.Player());
    EXPECT_EQ(second.played, c.secondPass);
    EXPECT_FALSE(ArrivalSoundPending.load());
    EXPECT_FALSE(DepartureSoundPending.load());
  }
}

}  // namespace
}  // namespace plovik
