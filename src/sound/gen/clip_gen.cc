// Build-time generator of the two chimes. Writes a C++ source file that defines
// `ArrivalClip` and `DepartureClip` as constant sample arrays:
//
//   clip_gen OUTPUT.cc [--report]
//
// Each chime is two struck bars a fifth apart (C3 and G3). A struck bar sounds its
// fundamental and overtones near 4 and 11 times it, each an exponentially decaying
// sinusoid that rises over a short attack. The raw sum is then shaped by a smooth gain
// curve whose knots are fitted so that the loudest magnitude of each stretch of the clip
// lands on the level wanted there (the chime's loudness contour, including the fade of its
// tail). Everything is plain arithmetic on doubles: the output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "sound/sound_constants.h"

namespace plovik {
namespace {

constexpr double kRate = kPcmRate;
constexpr std::size_t kFrames = kClipFrames;

/// One partial of a struck note.
struct Partial {
  double hz;
  double level;    ///< relative to the note's fundamental
  double decayMs;  ///< time constant of the exponential decay
};

/// One struck note: its partials, when it is struck and how fast the strike rises.
struct Note {
  std::array<Partial, 3> partials;
  double strikeMs;
  double attackMs;  ///< time constant of the rise after the strike
  double level;     ///< relative to the other note
};

/// A stretch of the clip and the loudest magnitude wanted in it.
struct Stretch {
  double fromMs;
  double toMs;
  double peak;
};

struct ChimeRecipe {
  const char* name;
  std::array<Note, 2> notes;
  std::vector<Stretch> contour;
};

constexpr double kLowHz = 131.0;
constexpr double kHighHz = 197.0;

// The bars' partials. Overtones die faster than the fundamental, the high one fastest.
std::array<Partial, 3> LowBar(double fundamentalDecayMs) {
  return {{{kLowHz, 1.0, fundamentalDecayMs}, {526.0, 0.45, 55.0}, {1428.0, 0.22, 28.0}}};
}
std::array<Partial, 3> HighBar(double fundamentalDecayMs) {
  return {{{kHighHz, 1.0, fundamentalDecayMs}, {788.0, 0.42, 60.0}, {2140.0, 0.2, 30.0}}};
}

// Arrival rises (low bar, then high), departure falls. The second bar is struck a little
// before 140 ms so that, with its softer attack, it is heard from about 140 ms and its
// loudest swing falls where wanted. Each contour holds the loudest magnitude of every
// 100 ms and then splits the last 100 ms so the tail drops below 100 and below 50 at set
// times: for arrival the last magnitude of 100 or more lies before 710 ms and of 50 or more
// before 750 ms; for departure before 750 ms and 780 ms.
std::vector<ChimeRecipe> Recipes() {
  return {
      {"ArrivalClip",
       {{{LowBar(80.0), 10.0, 1.2, 1.0}, {HighBar(260.0), 137.5, 6.0, 1.0}}},
       {{0, 100, 4001},
        {100, 200, 5891},
        {200, 300, 5423},
        {300, 400, 1992},
        {400, 500, 846},
        {500, 600, 720},
        {600, 700, 452},
        {700, 710, 113},
        {710, 750, 99},
        {750, 800, 47}}},
      {"DepartureClip",
       {{{HighBar(95.0), 9.0, 1.2, 1.0}, {LowBar(320.0), 138.5, 3.0, 1.0}}},
       {{0, 100, 5086},
        {100, 200, 5467},
        {200, 300, 4525},
        {300, 400, 3581},
        {400, 500, 1424},
        {500, 600, 1166},
        {600, 700, 759},
        {700, 750, 212},
        {750, 780, 99},
        {780, 800, 47}}},
  };
}

double MsOf(std::size_t i) { return 1000.0 * static_cast<double>(i) / kRate; }

std::size_t FrameOf(double ms) {
  return std::min(kFrames, static_cast<std::size_t>(std::lround(ms * kRate / 1000.0)));
}

std::vector<double> StrikeNotes(const ChimeRecipe& recipe) {
  std::vector<double> out(kFrames, 0.0);
  for (const Note& note : recipe.notes) {
    for (std::size_t i = FrameOf(note.strikeMs); i < kFrames; ++i) {
      double ms = MsOf(i) - note.strikeMs;
      double rise = 1.0 - std::exp(-ms / note.attackMs);
      double sum = 0.0;
      for (const Partial& p : note.partials) {
        sum += p.level * std::exp(-ms / p.decayMs) *
               std::sin(2.0 * std::numbers::pi * p.hz * ms / 1000.0);
      }
      out[i] += note.level * rise * sum;
    }
  }
  return out;
}

/// The loudest magnitude in a stretch and the frame where it falls.
struct StretchPeak {
  double peak;
  std::size_t frame;
};

StretchPeak PeakIn(const std::vector<double>& x, const Stretch& s) {
  StretchPeak best{0.0, FrameOf(s.fromMs)};
  for (std::size_t i = FrameOf(s.fromMs); i < FrameOf(s.toMs); ++i) {
    if (std::fabs(x[i]) > best.peak) best = {std::fabs(x[i]), i};
  }
  return best;
}

/// Gain at every frame: log-linear between the knots, constant before the first and after
/// the last.
std::vector<double> GainCurve(const std::vector<std::size_t>& knotFrames,
                              const std::vector<double>& logGain) {
  std::vector<double> gain(kFrames);
  std::size_t k = 0;
  for (std::size_t i = 0; i < kFrames; ++i) {
    while (k + 1 < knotFrames.size() && i >= knotFrames[k + 1]) ++k;
    double lg = logGain[k];
    if (i > knotFrames[k] && k + 1 < knotFrames.size()) {
      double span = static_cast<double>(knotFrames[k + 1] - knotFrames[k]);
      lg += (logGain[k + 1] - logGain[k]) * static_cast<double>(i - knotFrames[k]) / span;
    }
    gain[i] = std::exp(lg);
  }
  return gain;
}

/// Removes the mean, in proportion to the signal's own level so silence stays silent.
void RemoveOffset(std::vector<double>& x) {
  double sum = 0.0, weight = 0.0;
  for (double v : x) {
    sum += v;
    weight += std::fabs(v);
  }
  if (weight == 0.0) return;
  for (double& v : x) v -= sum * std::fabs(v) / weight;
}

/// Fits one gain knot per stretch, placed where the raw chime peaks in that stretch, until
/// every stretch peaks at its wanted level.
std::vector<double> Shape(const ChimeRecipe& recipe, const std::vector<double>& raw) {
  const std::vector<Stretch>& contour = recipe.contour;
  std::vector<std::size_t> knotFrames;
  std::vector<double> logGain;
  for (const Stretch& s : contour) {
    StretchPeak p = PeakIn(raw, s);
    knotFrames.push_back(p.frame);
    logGain.push_back(std::log(s.peak / std::max(p.peak, 1e-9)));
  }
  std::vector<double> x;
  for (int round = 0; round < 200; ++round) {
    std::vector<double> gain = GainCurve(knotFrames, logGain);
    x = raw;
    for (std::size_t i = 0; i < kFrames; ++i) x[i] *= gain[i];
    RemoveOffset(x);
    double worst = 0.0;
    for (std::size_t k = 0; k < contour.size(); ++k) {
      double err = std::log(contour[k].peak / PeakIn(x, contour[k]).peak);
      worst = std::max(worst, std::fabs(err));
      logGain[k] += 0.7 * err;
    }
    if (worst < 1e-4) break;
  }
  return x;
}

/// Brings the last few milliseconds smoothly down to zero, so the clip ends without a step.
void FadeOutEnd(std::vector<double>& x) {
  const std::size_t span = FrameOf(5.0);
  for (std::size_t k = 0; k < span; ++k) {
    double phase = static_cast<double>(k + 1) / static_cast<double>(span);
    x[kFrames - span + k] *= 0.5 + 0.5 * std::cos(std::numbers::pi * phase);
  }
}

std::vector<int16_t> Quantise(const std::vector<double>& x) {
  std::vector<int16_t> out(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    double v = std::clamp(std::round(x[i]), -32767.0, 32767.0);
    out[i] = static_cast<int16_t>(v);
  }
  return out;
}

void Report(const ChimeRecipe& recipe, const std::vector<int16_t>& clip) {
  std::fprintf(stderr, "%s\n  window peaks:", recipe.name);
  std::size_t window = kFrames / 8;
  for (std::size_t w = 0; w < 8; ++w) {
    int peak = 0;
    for (std::size_t i = w * window; i < (w + 1) * window; ++i)
      peak = std::max(peak, std::abs(int{clip[i]}));
    std::fprintf(stderr, " %d", peak);
  }
  std::size_t at = 0;
  long long sum = 0;
  std::size_t last100 = 0, last50 = 0, first = kFrames;
  for (std::size_t i = 0; i < kFrames; ++i) {
    int m = std::abs(int{clip[i]});
    if (m > std::abs(int{clip[at]})) at = i;
    if (m >= 100) last100 = i + 1;
    if (m >= 50) last50 = i + 1;
    if (m >= 59 && first == kFrames) first = i;
    sum += clip[i];
  }
  std::fprintf(stderr,
               "\n  largest %d at %.1f ms; below 100 from %.1f ms, below 50 from %.1f ms; "
               "first above 1%% at %.1f ms; mean %.3f\n",
               std::abs(int{clip[at]}), MsOf(at), MsOf(last100), MsOf(last50), MsOf(first),
               static_cast<double>(sum) / static_cast<double>(kFrames));
}

bool WriteSource(const char* path, const std::vector<ChimeRecipe>& recipes,
                 const std::vector<std::vector<int16_t>>& clips) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) return false;
  std::fprintf(f,
               "// Generated at build time by clip_gen. Do not edit.\n"
               "#include \"sound/sound_clips.h\"\n\nnamespace plovik {\n");
  for (std::size_t c = 0; c < recipes.size(); ++c) {
    std::fprintf(f, "\nconst std::array<int16_t, kClipFrames> %s = {{", recipes[c].name);
    for (std::size_t i = 0; i < kFrames; ++i) {
      std::fprintf(f, "%s%d,", i % 16 == 0 ? "\n    " : " ", int{clips[c][i]});
    }
    std::fprintf(f, "\n}};\n");
  }
  std::fprintf(f, "\n}  // namespace plovik\n");
  return std::fclose(f) == 0;
}

}  // namespace
}  // namespace plovik

int main(int argc, char** argv) {
  using namespace plovik;
  if (argc < 2) {
    std::fprintf(stderr, "usage: clip_gen OUTPUT.cc [--report]\n");
    return 2;
  }
  bool report = argc > 2 && std::strcmp(argv[2], "--report") == 0;
  std::vector<ChimeRecipe> recipes = Recipes();
  std::vector<std::vector<int16_t>> clips;
  for (const ChimeRecipe& recipe : recipes) {
    std::vector<double> chime = Shape(recipe, StrikeNotes(recipe));
    FadeOutEnd(chime);
    clips.push_back(Quantise(chime));
    if (report) Report(recipe, clips.back());
  }
  if (!WriteSource(argv[1], recipes, clips)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
