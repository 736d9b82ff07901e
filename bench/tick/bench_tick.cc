// The refresh tick in process, against the real port qualification over a fake tree and the
// real libasound:
//
//   BM_BurstRender       a burst of 1000 device events drained through an event ring the way
//                        the watcher fills it between two ticks; counts the caption writes
//                        of every tick (one render is 9 writes).
//   BM_Tick/playback:0   the four tick stages applying one event, nothing else running;
//   BM_Tick/playback:1   the same while another thread plays clip after clip at the pace of
//                        a sound card, through ALSA's "default" device, here a file
//                        plugin over the null device;
//   BM_Tick/playback:2   the same with the clips played back to back without pause.
//
// "overlap" is the share of timed ticks that began while a clip was in progress.
//
//   bench_tick [benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "os/clock.h"
#include "ports/port_list.h"
#include "ports/serial_port.h"
#include "sound/alsa_test_config.h"
#include "sound/sound_constants.h"
#include "sound/sound_library.h"
#include "support/fake_tty_tree.h"
#include "support/view_state_reset.h"
#include "view/list_events.h"
#include "view/list_render.h"
#include "view/list_surface.h"
#include "view/row_flash.h"
#include "view/view_state.h"
#include "watch/event_application.h"
#include "watch/event_ring.h"
#include "watch/ring_test_access.h"
#include "watch/title_notice.h"
#include "watch/watch_constants.h"
#include "watch/window_title.h"

namespace plovik {
namespace {

using testing::Driver;
using testing::FakeTtyTree;

/// A main window that only counts what the tick writes into it.
class CountingSurface : public ListSurface, public WindowTitle {
 public:
  void SetCaption(ListLabel, const std::string&) override { ++captions; }
  std::optional<std::string> FindCaption(std::string_view) const override { return std::nullopt; }
  void SetTitle(const std::string&) override { ++titles; }
  Bounds LabelBounds(ListLabel) const override { return {0, 3, 150, 19}; }
  Bounds PanelBounds() const override { return {0, 0, 150, 1}; }
  void ShowFlash(const Bounds&) override {}
  void HideFlash() override {}
  Point PointerInClient() const override { return {}; }
  bool CopyToClipboard(const std::string&) override { return true; }

  int64_t captions = 0;
  int64_t titles = 0;
};

constexpr int kBurstEvents = 1000;
constexpr int kBurstCreations = 600;  // ttyUSB0 .. ttyUSB599 appear, then ttyUSB0 .. ttyUSB399 go
constexpr int kInitialPorts = 10;
constexpr int kCaptionsPerRender = kListLabelCount;

std::string UsbName(int i) { return "ttyUSB" + std::to_string(i); }

/// A class directory and device directory holding kBurstCreations USB adapters (driver
/// bound, node a link to /dev/null), so each arrival is qualified by the real checks.
const FakeTtyTree& Tree() {
  static const FakeTtyTree* const tree = [] {
    auto* t = new FakeTtyTree;
    for (int i = 0; i < kBurstCreations; ++i) {
      t->AddClassEntry(UsbName(i), Driver::kDirectory);
      t->AddNodeLink(UsbName(i), "/dev/null");
    }
    return t;
  }();
  return *tree;
}

bool QualifyInTree(const std::string& name, const PortRoots&) {
  return IsSerialPort(name, Tree().Roots());
}

/// The list after a start-up scan of kInitialPorts UARTs, shown at its end.
void StartList() {
  ResetViewState();
  FirstActivation = false;
  PortList.emplace();
  for (int i = 0; i < kInitialPorts; ++i) PortList->Append("ttyS" + std::to_string(i));
  TopIndex = kScrollToEnd;
}

/// The four stages of the refresh tick, in their order.
void Tick(CountingSurface& view, TEventRing& ring) {
  static TListEvents events;
  ApplyDeviceEvents(view, events, MilliClock, QualifyInTree, ring);
  RenderListIfPending(view);
  UpdateRowFlash(view);
  ExpireTitleNotice(view, MilliClock);
}

// The i-th event of the burst: kBurstCreations arrivals, then departures of the first ones.
void BurstEvent(int i, std::string& name, int32_t& mask) {
  if (i < kBurstCreations) {
    name = UsbName(i);
    mask = kArrivalMask;
  } else {
    name = UsbName(i - kBurstCreations);
    mask = kDepartureMask;
  }
}

void BM_BurstRender(benchmark::State& state) {
  Tree();
  CountingSurface view;
  int64_t ticks = 0, minWrites = std::numeric_limits<int64_t>::max(), maxWrites = 0;
  for (auto _ : state) {
    StartList();
    auto ring = std::make_unique<TEventRing>();
    view.captions = 0;
    ticks = 0;
    minWrites = std::numeric_limits<int64_t>::max();
    maxWrites = 0;
    int queued = 0;
    std::string name;
    int32_t mask = 0;
    while (queued < kBurstEvents || testing::Pending(*ring) > 0) {
      // Between two ticks the watcher fills every free slot; the rest of the burst waits in
      // the kernel's queue.
      for (; queued < kBurstEvents; ++queued) {
        BurstEvent(queued, name, mask);
        if (!testing::TryPush(*ring, name, mask, 0)) break;
      }
      const int64_t before = view.captions;
      Tick(view, *ring);
      const int64_t writes = view.captions - before;
      minWrites = std::min(minWrites, writes);
      maxWrites = std::max(maxWrites, writes);
      ++ticks;
    }
  }
  const int expected = kInitialPorts + kBurstCreations - (kBurstEvents - kBurstCreations);
  if (PortList->Count() != expected) state.SkipWithError("the burst left the wrong list");
  state.counters["events"] = kBurstEvents;
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["captions"] = static_cast<double>(view.captions);
  state.counters["min_per_tick"] = static_cast<double>(minWrites);
  state.counters["max_per_tick"] = static_cast<double>(maxWrites);
  state.counters["per_render"] = kCaptionsPerRender;
  state.counters["capacity"] = kRingSize - 1;
  PortList.reset();
}

/// How the player thread plays while the ticks are timed.
enum class Playback {
  kNone,
  /// One clip every clip length (0.8 s), the pace a sound card takes them at: the null
  /// device swallows a clip in a few milliseconds, so the thread sleeps the rest.
  kRealTime,
  /// Clips back to back with no pause, a few hundred a second: a stress far beyond what
  /// the program ever asks for.
  kBackToBack,
};

constexpr auto kClipLength = std::chrono::microseconds(kClipFrames * 1000000 / kPcmRate);

/// Plays clips through `PlaySound` on its own thread until destroyed; tells whether a clip
/// is in progress (from the start of `PlaySound` to the end of the clip's length).
class Player {
 public:
  explicit Player(Playback pace) : alsa_(testing::AlsaTestConfig::FileDevice()) {
    LoadSoundLibrary();
    thread_ = std::thread([this, pace] {
      for (int32_t kind = kArrivalSound; !stop_.load();
           kind = kArrivalSound + kDepartureSound - kind) {
        const auto start = std::chrono::steady_clock::now();
        playing_.store(true);
        if (PlaySound(kind)) plays_.fetch_add(1);
        if (pace == Playback::kRealTime) std::this_thread::sleep_until(start + kClipLength);
      }
      playing_.store(false);
    });
    while (plays_.load() == 0) std::this_thread::yield();
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player() {
    stop_.store(true);
    thread_.join();
    UnloadSoundLibrary();
  }

  bool Playing() const { return playing_.load(); }
  int64_t Plays() const { return plays_.load(); }

 private:
  testing::AlsaTestConfig alsa_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> playing_{false};
  std::atomic<int64_t> plays_{0};
  std::thread thread_;
};

void BM_Tick(benchmark::State& state) {
  Tree();
  StartList();
  CountingSurface view;
  auto ring = std::make_unique<TEventRing>();
  const auto pace = static_cast<Playback>(state.range(0));
  std::unique_ptr<Player> player;
  if (pace != Playback::kNone) {
    player = std::make_unique<Player>(pace);
    if (player->Plays() == 0) state.SkipWithError("PlaySound failed");
  }
  std::vector<double> micros;
  micros.reserve(1 << 20);
  int64_t overlapped = 0, iterations = 0;
  int32_t mask = kArrivalMask;
  const std::string name = UsbName(0);
  for (auto _ : state) {
    // One event per tick, an arrival and a departure in turn, so every tick qualifies or
    // removes a port, renders, and raises a sound request.
    testing::TryPush(*ring, name, mask, 0);
    mask = kArrivalMask + kDepartureMask - mask;
    if (player && player->Playing()) ++overlapped;
    const auto start = std::chrono::steady_clock::now();
    Tick(view, *ring);
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    if (micros.size() < micros.capacity()) micros.push_back(seconds * 1e6);
    ++iterations;
  }
  if (!micros.empty()) {
    auto at = micros.begin() + static_cast<std::ptrdiff_t>(micros.size() * 99 / 100);
    std::nth_element(micros.begin(), at, micros.end());
    state.counters["p99_us"] = *at;
  }
  state.counters["overlap"] =
      iterations > 0 ? static_cast<double>(overlapped) / static_cast<double>(iterations) : 0;
  if (player) state.counters["plays"] = static_cast<double>(player->Plays());
  PortList.reset();
}

BENCHMARK(BM_BurstRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tick)
    ->ArgName("playback")
    ->Arg(static_cast<int64_t>(Playback::kNone))
    ->Arg(static_cast<int64_t>(Playback::kRealTime))
    ->Arg(static_cast<int64_t>(Playback::kBackToBack))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace plovik

BENCHMARK_MAIN();
