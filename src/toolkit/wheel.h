#pragma once

#include <cstdint>

namespace plovik {

/// The wheel delta of one notch, positive away from the user, as wheel handlers get it.
inline constexpr int32_t kWheelNotchDelta = 120;

/// Which way a notch of the wheel turns.
enum class TWheelDirection { kAway, kTowards };

/// Turns what the pointer reports of a vertical wheel into whole notches: a notch of a
/// clicking wheel is one, and the smooth deltas of a touchpad or a high-resolution wheel
/// (1.0 a notch, positive towards the user, as GDK gives them) add up until they make one.
/// Counts are positive away from the user.
class TWheel {
 public:
  /// One notch of a wheel that clicks; what smooth deltas had gathered is dropped.
  int Notch(TWheelDirection direction);
  /// Adds a smooth delta and returns the whole notches it completes, keeping the rest for
  /// the next one. A delta that is not a finite number is ignored, and one event never
  /// makes more than kMostNotches, however large its delta.
  int Smooth(double deltaY);
  /// Drops what has gathered short of a notch (the end of a touchpad gesture).
  void Reset() { remainder_ = 0; }

  static constexpr int kMostNotches = 100;

 private:
  /// Gathered, not yet a whole notch; in notches, positive away from the user.
  double remainder_ = 0;
};

}  // namespace plovik
