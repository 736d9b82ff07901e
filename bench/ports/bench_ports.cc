// ScanPorts over fake TTY trees, beside a floor that makes only the same directory walk and the
// same stat and access calls. Prints a table of microseconds per class entry and the ratio of
// the scan to the floor after the usual benchmark output.
//
//   bench_ports [benchmark flags]

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "os/unique_dir.h"
#include "ports/port_scan.h"
#include "support/fake_tty_tree.h"

namespace plovik {
namespace {

using testing::Driver;
using testing::FakeTtyTree;

/// One fake tree: `entries` class entries of which one in `portEvery` is a port (driver bound,
/// no type attribute, node a link to /dev/null, like a USB adapter) and the rest consoles (node
/// present, no driver link). Entries are created in a shuffled order.
struct Fixture {
  FakeTtyTree tree;
  std::size_t ports = 0;
};

const Fixture& FixtureFor(int entries, int portEvery) {
  static std::map<std::pair<int, int>, std::unique_ptr<Fixture>> cache;
  auto& slot = cache[{entries, portEvery}];
  if (!slot) {
    slot = std::make_unique<Fixture>();
    std::vector<int> order(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    for (int i : order) {
      const bool port = i % portEvery == 0;
      const std::string name = (port ? "ttyUSB" : "tty") + std::to_string(i);
      slot->tree.AddClassEntry(name, port ? Driver::kDirectory : Driver::kNone);
      slot->tree.AddNodeLink(name, "/dev/null");
      if (port) ++slot->ports;
    }
  }
  return *slot;
}

/// The floor: the walk of the class directory with its stat of each entry, and per delivered
/// name the same access and stat calls the qualification makes, in the same order and with the
/// same early exits, into reused path buffers. No list, no sort.
std::size_t FloorWalk(const PortRoots& roots) {
  UniqueDir dir(::opendir(roots.ttyClass.c_str()));
  if (!dir.Valid()) return 0;
  const int dirFd = ::dirfd(dir.Get());
  std::string node = roots.dev, driver = roots.ttyClass, type = roots.ttyClass;
  std::size_t accepted = 0;
  while (const dirent* entry = ::readdir(dir.Get())) {
    const char* name = entry->d_name;
    if (name[0] == '.' && name[1] != '\0' && name[1] != '.') continue;
    struct stat st = {};
    if (::fstatat(dirFd, name, &st, 0) != 0) continue;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode) ||
        S_ISFIFO(st.st_mode)) {
      continue;
    }
    if ((name[0] == '.' && name[1] == '\0') || (name[0] == '.' && name[1] == '.' && !name[2])) {
      continue;
    }
    node.resize(roots.dev.size());
    node += name;
    if (::access(node.c_str(), R_OK | W_OK) != 0) continue;
    driver.resize(roots.ttyClass.size());
    driver += name;
    driver += "/device/driver";
    if (::stat(driver.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    type.resize(roots.ttyClass.size());
    type += name;
    type += "/type";
    if (::access(type.c_str(), F_OK) == 0) ::stat(type.c_str(), &st);
    ++accepted;
  }
  return accepted;
}

void SetCounters(benchmark::State& state, int entries) {
  state.counters["entries"] = entries;
  state.counters["per_entry"] = benchmark::Counter(
      entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanPorts(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const Fixture& fixture = FixtureFor(entries, static_cast<int>(state.range(1)));
  const PortRoots roots = fixture.tree.Roots();
  PortList.emplace();
  for (auto _ : state) {
    ScanPorts(roots);
    benchmark::DoNotOptimize(PortList->Count());
  }
  if (static_cast<std::size_t>(PortList->Count()) != fixture.ports) {
    state.SkipWithError("the scan found the wrong number of ports");
  }
  PortList.reset();
  SetCounters(state, entries);
}

void BM_Floor(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const Fixture& fixture = FixtureFor(entries, static_cast<int>(state.range(1)));
  const PortRoots roots = fixture.tree.Roots();
  std::size_t accepted = 0;
  for (auto _ : state) {
    accepted = FloorWalk(roots);
    benchmark::DoNotOptimize(accepted);
  }
  if (accepted != fixture.ports) state.SkipWithError("the floor found the wrong number of ports");
  SetCounters(state, entries);
}

// {entries, one port in every k entries}: a few adapters among many consoles, a quarter ports,
// and every entry a port (the exchange sort's worst case).
void Arguments(benchmark::internal::Benchmark* b) {
  for (int entries : {64, 512, 4096}) {
    for (int portEvery : {16, 4, 1}) b->Args({entries, portEvery});
  }
  b->ArgNames({"entries", "portEvery"})
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Floor)->Apply(Arguments);
BENCHMARK(BM_ScanPorts)->Apply(Arguments);

/// Passes everything to the console and keeps the median times of each benchmark. The ratio
/// is taken on CPU time (user and system time of the benchmark thread, which includes the
/// kernel's work for every call), which other load on the machine disturbs less than the wall
/// clock; the wall-clock ratio is printed beside it.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median" || run.run_type == Run::RT_Iteration) {
        times_[run.run_name.str()] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintTable() const {
    struct Line {
      int entries, portEvery;
      double scanCpu, floorCpu, scanReal, floorReal;
    };
    std::vector<Line> lines;
    for (const auto& [name, scan] : times_) {
      const std::string prefix = "BM_ScanPorts";
      if (name.rfind(prefix + "/", 0) != 0) continue;
      const std::string args = name.substr(prefix.size());
      const auto floor = times_.find("BM_Floor" + args);
      Line line{};
      if (floor == times_.end() || std::sscanf(args.c_str(), "/entries:%d/portEvery:%d",
                                               &line.entries, &line.portEvery) != 2) {
        continue;
      }
      line.scanCpu = scan.first;
      line.scanReal = scan.second;
      line.floorCpu = floor->second.first;
      line.floorReal = floor->second.second;
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
      return a.entries != b.entries ? a.entries < b.entries : a.portEvery > b.portEvery;
    });
    std::printf("\n%7s %6s | %14s %15s %6s | %10s\n", "entries", "ports", "scan us/entry",
                "floor us/entry", "ratio", "wall ratio");
    for (const Line& l : lines) {
      std::printf("%7d %6d | %14.3f %15.3f %6.2f | %10.2f\n", l.entries,
                  (l.entries + l.portEvery - 1) / l.portEvery, l.scanCpu / l.entries,
                  l.floorCpu / l.entries, l.scanCpu / l.floorCpu, l.scanReal / l.floorReal);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;  // name -> {cpu, real}
};

}  // namespace
}  // namespace plovik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  plovik::TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
