/*
 * Tests TWheel, which turns scroll reports into whole notches: smooth deltas gather into a rest
 * until it reaches a notch, and a positive deltaY, towards the user, gives negative notches. Each
 * case drives a fresh TWheel through a list of reports and compares every call's return with the
 * count expected at that step. A second table gives turns reported twice, as a delta and an
 * emulated notch with the same event time, which must count once. A third test runs long series of
 * fractions and checks that rounding loses no notch.
 */
#include "toolkit/wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace plovik {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One thing the pointer reports, and the notches the wheel is expected to answer with.
struct Step {
  // notches is what the call is expected to return; Reset returns nothing, so its expected count
  // is 0.
  enum Kind { kSmooth, kNotchAway, kNotchTowards, kReset } kind;
  double deltaY = 0;
  int notches = 0;
};

Step Smooth(double deltaY, int notches) { return {Step::kSmooth, deltaY, notches}; }
Step Away() { return {Step::kNotchAway, 0, 1}; }
Step Towards() { return {Step::kNotchTowards, 0, -1}; }
Step Reset() { return {Step::kReset, 0, 0}; }

// Ten additions of 0.1 in double come to just under 1.0, yet the tenth step expects a notch, while
// a single 0.999 gives none: the wheel must count a sum within rounding error of 1.0 as whole.
std::vector<Step> Tenths(int count) {
  std::vector<Step> steps;
  for (int i = 1; i <= count; ++i) steps.push_back(Smooth(0.1, i == 10 ? -1 : 0));
  return steps;
}

TEST(TWheel, GathersDeltasIntoWholeNotches) {
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a notch of a clicking wheel is one, either way", {Away(), Towards(), Away()}},
      {"a smooth delta of 1.0 towards the user is one notch back", {Smooth(1.0, -1)}},
      {"and -1.0 one notch away", {Smooth(-1.0, 1)}},
      {"two notches in one event", {Smooth(2.0, -2), Smooth(-2.0, 2)}},
      {"ten tenths, which add up to a little less than 1.0, make one notch", Tenths(10)},
      {"nine tenths make none", Tenths(9)},
      {"a little short of a notch is none", {Smooth(0.999, 0), Smooth(-0.999, 0)}},
      {"the rest of one event counts towards the next",
       {Smooth(1.5, -1), Smooth(0.25, 0), Smooth(0.25, -1), Smooth(0.5, 0)}},
      {"a reversal cancels what had gathered",
       {Smooth(0.6, 0), Smooth(-0.6, 0), Smooth(0.6, 0), Smooth(-0.6, 0), Smooth(-0.6, 0),
        Smooth(-0.4, 1)}},
      {"turning back past the start scrolls the other way", {Smooth(0.5, 0), Smooth(-1.5, 1)}},
      {"a delta that is not a number is ignored, the gathered rest kept",
       {Smooth(0.5, 0), Smooth(kNaN, 0), Smooth(0.5, -1)}},
      {"and so is an infinite one, either way",
       {Smooth(0.5, 0), Smooth(kInf, 0), Smooth(-kInf, 0), Smooth(0.5, -1)}},
      {"a huge delta is capped, and leaves nothing over",
       {Smooth(1e12, -TWheel::kMostNotches), Smooth(0.5, 0), Smooth(-1e12, TWheel::kMostNotches),
        Smooth(-0.5, 0)}},
      {"a delta just at the cap is all of it", {Smooth(100.0, -TWheel::kMostNotches)}},
      {"Reset drops the rest", {Smooth(0.9, 0), Reset(), Smooth(0.5, 0), Smooth(0.5, -1)}},
      {"a clicking notch drops gathered smooth deltas",
       {Smooth(0.9, 0), Towards(), Smooth(0.5, 0), Smooth(-0.7, 0), Away(), Smooth(-0.9, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new wheel per case keeps one case's gathered rest out of the next.
    TWheel wheel;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      int got = 0;
      switch (step.kind) {
        case Step::kSmooth:
          got = wheel.Smooth(step.deltaY);
          break;
        case Step::kNotchAway:
          got = wheel.Notch(TWheelDirection::kAway);
          break;
        case Step::kNotchTowards:
          got = wheel.Notch(TWheelDirection::kTowards);
          break;
        case Step::kReset:
          wheel.Reset();
          break;
      }
      EXPECT_EQ(got, step.notches) << "step " << i << " (delta " << step.deltaY << ")";
    }
  }
}

// A pointer with a high-resolution axis reports each turn as a smooth delta and as a notch
// emulated from it, with the same event time: X11 sends the delta first, GTK's Wayland
// backend the notch first. Each turn counts once.
TEST(TWheel, CountsATurnReportedTwiceOnce) {
  // time is the event time both reports of one turn share; kClick stands for a real wheel's click,
  // which carries no time.
  struct Report {
    enum Kind { kSmooth, kEmulatedAway, kEmulatedTowards, kClick } kind;
    double deltaY;
    uint32_t time;
    int notches;
  };
  const auto smooth = [](double deltaY, uint32_t time, int notches) {
    return Report{Report::kSmooth, deltaY, time, notches};
  };
  const auto towards = [](uint32_t time, int notches) {
    return Report{Report::kEmulatedTowards, 0, time, notches};
  };
  const auto away = [](uint32_t time, int notches) {
    return Report{Report::kEmulatedAway, 0, time, notches};
  };
  const struct {
    const char* what;
    std::vector<Report> reports;
  } cases[] = {
      {"X11: the delta, then the notch of the same turn",
       {smooth(1.0, 10, -1), towards(10, 0), smooth(1.0, 20, -1), towards(20, 0),
        smooth(-1.0, 30, 1), away(30, 0)}},
      {"Wayland: the notch, then the delta, 1.5 a notch there",
       {towards(10, -1), smooth(1.5, 10, 0), towards(20, -1), smooth(1.5, 20, 0), away(30, 1),
        smooth(-1.5, 30, 0)}},
      {"the first turn after the pointer came in: a delta of 0 only sets the axis",
       {smooth(0.0, 10, 0), towards(10, -1), smooth(1.0, 20, -1), towards(20, 0)}},
      {"a notch emulated with no delta of its time counts",
       {smooth(1.0, 10, -1), towards(11, -1), towards(12, -1)}},
      {"a touchpad's deltas, with a notch emulated where they add up to one",
       {smooth(0.4, 10, 0), smooth(0.4, 11, 0), smooth(0.4, 12, -1), towards(12, 0),
        smooth(0.4, 13, 0)}},
      {"a click of a wheel with no axis counts whatever came at its time",
       {smooth(1.0, 10, -1), {Report::kClick, 0, 10, -1}}},
      {"a delta that is no number pairs with nothing", {smooth(kNaN, 10, 0), towards(10, -1)}},
  };
  // A delta and an emulated notch at one time count once, whichever comes first: the first returns
  // the notch, the second 0. A delta of 0.0 counts nothing and does not stop the notch of its time
  // from counting. The three 0.4 deltas reach 1.2 at time 12 and give -1; the notch at 12 gives 0,
  // and the rest of 0.2 plus 0.4 stays below one. A NaN delta is ignored and so does not pair with
  // the notch of its time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TWheel wheel;
    for (size_t i = 0; i < c.reports.size(); ++i) {
      const Report& r = c.reports[i];
      int got = 0;
      switch (r.kind) {
        case Report::kSmooth:
          got = wheel.SmoothAt(r.deltaY, r.time);
          break;
        case Report::kEmulatedAway:
          got = wheel.EmulatedNotch(TWheelDirection::kAway, r.time);
          break;
        case Report::kEmulatedTowards:
          got = wheel.EmulatedNotch(TWheelDirection::kTowards, r.time);
          break;
        case Report::kClick:
          got = wheel.Notch(TWheelDirection::kTowards);
          break;
      }
      EXPECT_EQ(got, r.notches) << "report " << i << " at time " << r.time;
    }
  }
}

// Many small deltas of a touchpad gesture lose no notch to rounding: a hundred gestures of
// ten tenths each, and of three thirds each, are a hundred notches each.
TEST(TWheel, LongRunsOfFractionsLoseNothing) {
  for (const double delta : {0.1, 1.0 / 3.0, 0.05}) {
    SCOPED_TRACE(delta);
    // perNotch is 10, 3 and 20 for 0.1, a third and 0.05; each series has 100 times that many
    // deltas.
    const int perNotch = static_cast<int>(std::lround(1.0 / delta));
    TWheel wheel;
    int total = 0;
    for (int i = 0; i < 100 * perNotch; ++i) total += wheel.Smooth(-delta);
    EXPECT_EQ(total, 100);
    // One more call worth perNotch-1 deltas, 0.9 for tenths, must give 0: had error gathered in
    // the rest, it would tip into an extra notch.
    EXPECT_EQ(wheel.Smooth(-delta * (perNotch - 1)), 0) << "no rest was left over";
  }
}

}  // namespace
}  // namespace plovik
