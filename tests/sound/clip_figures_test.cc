// Measures the two built-in chimes the way a listener (or an audio editor) would: the
// loudest magnitude of every 100 ms, where the largest sample falls, when the tail goes
// quiet, when each note is struck, which partials sound, and which note leads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>

#include "sound/sound_clips.h"
#include "sound/sound_constants.h"

namespace plovik {
namespace {

using Clip = std::array<int16_t, kClipFrames>;

constexpr double kRate = kPcmRate;
constexpr double kLowHz[3] = {131.0, 526.0, 1428.0};
constexpr double kHighHz[3] = {197.0, 788.0, 2140.0};

double MsOf(std::size_t frame) { return 1000.0 * static_cast<double>(frame) / kRate; }
std::size_t FrameOf(double ms) {
  return static_cast<std::size_t>(std::lround(ms * kRate / 1000.0));
}
int Magnitude(int16_t sample) { return std::abs(int{sample}); }

/// What a chime must measure like.
struct ClipFigures {
  const char* name;
  const Clip& clip;
  std::array<int, 8> windowPeaks;  ///< loudest magnitude in each 100 ms, from the start
  int largest;
  double largestMs;
  double below100FromMs;
  double below50FromMs;
  double firstStrikeMs;
  double secondStrikeMs;
  const double* firstNoteHz;   ///< partials of the note struck first
  const double* secondNoteHz;  ///< partials of the note struck second
  double fadedNoteGoneFromMs;  ///< the first note has died away by then
};

void PrintTo(const ClipFigures& c, std::ostream* os) { *os << c.name; }

const ClipFigures kClips[] = {
    {"ArrivalClip",
     ArrivalClip,
     {4001, 5891, 5423, 1992, 846, 720, 452, 113},
     5891,
     161,
     710,
     750,
     10,
     140,
     kLowHz,
     kHighHz,
     300},
    {"DepartureClip",
     DepartureClip,
     {5086, 5467, 4525, 3581, 1424, 1166, 759, 212},
     5467,
     149,
     750,
     780,
     9,
     140,
     kHighHz,
     kLowHz,
     350},
};

/// Amplitude of the component at `hz` in frames [from, to), through a Hann window; a pure
/// sinusoid of amplitude A that fills the span reads about A.
double AmplitudeAt(const Clip& clip, double fromMs, double toMs, double hz) {
  std::size_t from = FrameOf(fromMs), to = std::min(FrameOf(toMs), kClipFrames);
  std::complex<double> sum = 0.0;
  double weights = 0.0;
  for (std::size_t i = from; i < to; ++i) {
    double phase = static_cast<double>(i - from) / static_cast<double>(to - from - 1);
    double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);
    double t = static_cast<double>(i) / kRate;
    sum += w * clip[i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * t);
    weights += w;
  }
  return 2.0 * std::abs(sum) / weights;
}

/// The frequency of the strongest component within ±15 % of `hz`, scanned in 1 Hz steps,
/// and how far it stands above the scan's two ends.
struct SpectralPeak {
  double hz;
  double overEdges;
};
SpectralPeak StrongestNear(const Clip& clip, double fromMs, double toMs, double hz) {
  double lo = std::floor(hz * 0.85), hi = std::ceil(hz * 1.15);
  SpectralPeak best{lo, 0.0};
  double bestAmp = 0.0;
  for (double f = lo; f <= hi; f += 1.0) {
    double a = AmplitudeAt(clip, fromMs, toMs, f);
    if (a > bestAmp) bestAmp = a, best.hz = f;
  }
  double edge = std::max(AmplitudeAt(clip, fromMs, toMs, lo), AmplitudeAt(clip, fromMs, toMs, hi));
  best.overEdges = bestAmp / edge;
  return best;
}

/// Time from which every later sample stays below `level` in magnitude.
double QuietFromMs(const Clip& clip, int level) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < kClipFrames; ++i) {
    if (Magnitude(clip[i]) >= level) from = i + 1;
  }
  return MsOf(from);
}

class ChimeFigures : public ::testing::TestWithParam<ClipFigures> {};

TEST_P(ChimeFigures, LoudnessContourMatches) {
  const ClipFigures& c = GetParam();
  ASSERT_EQ(c.clip.size(), 17640u);
  constexpr std::size_t kWindow = kClipFrames / 8;  // 100 ms
  for (std::size_t w = 0; w < 8; ++w) {
    int peak = 0;
    for (std::size_t i = w * kWindow; i < (w + 1) * kWindow; ++i) {
      peak = std::max(peak, Magnitude(c.clip[i]));
    }
    EXPECT_NEAR(peak, c.windowPeaks[w], 0.05 * c.windowPeaks[w])
        << "window " << w * 100 << "-" << (w + 1) * 100 << " ms";
  }
}

TEST_P(ChimeFigures, LargestSampleAndWhereItFalls) {
  const ClipFigures& c = GetParam();
  auto it = std::max_element(c.clip.begin(), c.clip.end(),
                             [](int16_t a, int16_t b) { return Magnitude(a) < Magnitude(b); });
  EXPECT_NEAR(Magnitude(*it), c.largest, 0.05 * c.largest);
  EXPECT_NEAR(MsOf(static_cast<std::size_t>(it - c.clip.begin())), c.largestMs, 3.0);
  EXPECT_LT(Magnitude(*it), 32767) << "never full scale";
  EXPECT_NE(*std::min_element(c.clip.begin(), c.clip.end()), -32768);
}

TEST_P(ChimeFigures, TailGoesQuietOnTime) {
  const ClipFigures& c = GetParam();
  EXPECT_NEAR(QuietFromMs(c.clip, 100), c.below100FromMs, 20.0);
  EXPECT_NEAR(QuietFromMs(c.clip, 50), c.below50FromMs, 20.0);
}

TEST_P(ChimeFigures, BeginsAndEndsSilentWithNoOffset) {
  const ClipFigures& c = GetParam();
  for (std::size_t i = 0; i < FrameOf(5.0); ++i) ASSERT_LT(Magnitude(c.clip[i]), 50) << i;
  EXPECT_LT(Magnitude(c.clip.back()), 10) << "no step at the end";
  long long sum = 0;
  for (int16_t s : c.clip) sum += s;
  EXPECT_LT(std::fabs(static_cast<double>(sum) / static_cast<double>(kClipFrames)), 1.0);
}

TEST_P(ChimeFigures, NotesAreStruckOnTime) {
  const ClipFigures& c = GetParam();
  // First strike: the first sample above 1 % of the largest.
  auto first = std::find_if(c.clip.begin(), c.clip.end(),
                            [&](int16_t s) { return Magnitude(s) * 100 >= c.largest; });
  EXPECT_NEAR(MsOf(static_cast<std::size_t>(first - c.clip.begin())), c.firstStrikeMs, 3.0);

  // Second strike: where the second note's 4x overtone, absent from the first note, rises
  // to half its greatest level (10 ms frames, 1 ms apart).
  double overtone = c.secondNoteHz[1];
  double greatest = 0.0;
  std::array<double, 800> level{};
  for (std::size_t ms = 5; ms + 5 < level.size(); ++ms) {
    double at = static_cast<double>(ms);
    level[ms] = AmplitudeAt(c.clip, at - 5.0, at + 5.0, overtone);
    greatest = std::max(greatest, level[ms]);
  }
  std::size_t onset = 5;
  while (level[onset] < greatest / 2) ++onset;
  EXPECT_NEAR(static_cast<double>(onset), c.secondStrikeMs, 8.0);
}

TEST_P(ChimeFigures, EachNoteSoundsItsFundamentalAndOvertones) {
  const ClipFigures& c = GetParam();
  struct Span {
    const char* what;
    const double* partials;
    double fromMs, toMs;
  };
  // The first note alone before the second strike; the second note while it is fresh.
  const Span spans[] = {{"first note", c.firstNoteHz, c.firstStrikeMs, 130.0},
                        {"second note", c.secondNoteHz, 145.0, 300.0}};
  for (const Span& span : spans) {
    for (int p = 0; p < 3; ++p) {
      SpectralPeak peak = StrongestNear(c.clip, span.fromMs, span.toMs, span.partials[p]);
      EXPECT_NEAR(peak.hz, span.partials[p], 0.02 * span.partials[p])
          << span.what << ", partial " << span.partials[p] << " Hz";
      EXPECT_GT(peak.overEdges, 4.0) << span.what << ", partial " << span.partials[p] << " Hz";
    }
  }
}

TEST_P(ChimeFigures, NoteOrderAndWhichNoteRingsOn) {
  const ClipFigures& c = GetParam();
  double first = c.firstNoteHz[0], second = c.secondNoteHz[0];
  EXPECT_GT(AmplitudeAt(c.clip, 0, 120, first), 3.0 * AmplitudeAt(c.clip, 0, 120, second))
      << "the first 120 ms belong to the note struck first";
  EXPECT_GT(AmplitudeAt(c.clip, 150, 800, second), 3.0 * AmplitudeAt(c.clip, 150, 800, first))
      << "after 150 ms the note struck second leads";
  double from = c.fadedNoteGoneFromMs;
  EXPECT_GT(AmplitudeAt(c.clip, from, from + 300, second),
            20.0 * AmplitudeAt(c.clip, from, from + 300, first))
      << "the first note has faded by " << from << " ms and the second rings on";
}

INSTANTIATE_TEST_SUITE_P(Clips, ChimeFigures, ::testing::ValuesIn(kClips),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Chimes, AreTwoDifferentClips) { EXPECT_NE(ArrivalClip, DepartureClip); }

}  // namespace
}  // namespace plovik
