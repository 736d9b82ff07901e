#include "toolkit/wheel.h"

#include <algorithm>
#include <cmath>

namespace plovik {
namespace {

// Deltas such as ten tenths add up to a little less than 1.0 in binary: so little short of a
// notch counts as one.
constexpr double kSlack = 1e-6;

}  // namespace

int TWheel::Notch(TWheelDirection direction) {
  remainder_ = 0;
  return direction == TWheelDirection::kAway ? 1 : -1;
}

int TWheel::Smooth(double deltaY) {
  if (!std::isfinite(deltaY)) return 0;
  remainder_ = std::clamp(remainder_ - deltaY, -double{kMostNotches}, double{kMostNotches});
  const double whole = std::trunc(remainder_ + (remainder_ > 0 ? kSlack : -kSlack));
  remainder_ -= whole;
  if (std::fabs(remainder_) < kSlack) remainder_ = 0;
  return static_cast<int>(whole);
}

int TWheel::SmoothAt(double deltaY, uint32_t time) {
  if (lastReport_ == TReport::kEmulated && lastTime_ == time) return 0;
  if (std::isfinite(deltaY) && deltaY != 0) {
    lastReport_ = TReport::kSmooth;
    lastTime_ = time;
  }
  return Smooth(deltaY);
}

int TWheel::EmulatedNotch(TWheelDirection direction, uint32_t time) {
  if (lastReport_ == TReport::kSmooth && lastTime_ == time) return 0;
  lastReport_ = TReport::kEmulated;
  lastTime_ = time;
  return Notch(direction);
}

}  // namespace plovik
