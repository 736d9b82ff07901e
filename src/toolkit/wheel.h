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
///
/// A pointer with a high-resolution scroll axis (X11 through XInput 2.1, Wayland) reports a
/// turn twice, as a smooth delta and as a notch GDK marks emulated from it, both with the
/// event time of the turn, in either order; SmoothAt and EmulatedNotch count the first of
/// the two and drop the second.
class TWheel {
 public:
  /// One notch of a wheel that clicks; what smooth deltas had gathered is dropped.
  int Notch(TWheelDirection direction);
  /// Adds a smooth delta and returns the whole notches it completes, keeping the rest for
  /// the next one. A delta that is not a finite number is ignored, and one event never
  /// makes more than kMostNotches, however large its delta.
  int Smooth(double deltaY);
  /// Smooth, for a delta that came at event time `time`: nothing when an emulated notch of
  /// that time has been counted, the same turn reported again.
  int SmoothAt(double deltaY, uint32_t time);
  /// Notch, for a notch GDK emulated from a smooth axis at event time `time`: nothing when
  /// a smooth delta of that time has been taken. A delta of 0 (the first report after the
  /// pointer came in, which only sets where the axis stands) is not taken, and the notch
  /// then counts.
  int EmulatedNotch(TWheelDirection direction, uint32_t time);
  /// Drops what has gathered short of a notch (the end of a touchpad gesture).
  void Reset() { remainder_ = 0; }

  static constexpr int kMostNotches = 100;

 private:
  /// Which of a turn's two reports was counted last, and the turn's event time.
  enum class TReport { kNone, kSmooth, kEmulated };

  /// Gathered, not yet a whole notch; in notches, positive away from the user.
  double remainder_ = 0;
  TReport lastReport_ = TReport::kNone;
  uint32_t lastTime_ = 0;
};

}  // namespace plovik
