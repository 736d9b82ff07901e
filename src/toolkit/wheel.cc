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

}  // namespace plovik
