// The watcher's costs beside their floors:
//   - a storm: one read's worth of /dev events (4096 bytes) walked through the port-name
//     filter, for names without a class entry (dropped, one lstat each), and for port names
//     already known (passed to the ring, which the benchmark drains as the tick would);
//     the floor is one lstat of a missing class entry per event;
//   - the polling fallback: one pass over a directory of 300 entries with nothing changed;
//     the floor is the same rewind, readdir and lstat of each entry, nothing kept. One pass
//     a second is the fallback's whole cost, so its time per pass is its share of a core.
//
//   bench_watch [benchmark flags]

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "os/unique_dir.h"
#include "support/fake_tty_tree.h"
#include "watch/directory_poller.h"
#include "watch/event_ring.h"
#include "watch/port_name_filter.h"
#include "watch/record_walk.h"
#include "watch/watch_constants.h"
#include "watch/watch_test_support.h"

namespace plovik {
namespace {

using testing::AppendRecord;
using testing::Driver;
using testing::FakeTtyTree;

constexpr int kClassEntries = 300;
constexpr int kDevEntries = 300;

int64_t ZeroClock() { return 0; }

/// A class directory of kClassEntries ports and a /dev of kDevEntries nodes, shared by all.
FakeTtyTree& Tree() {
  static FakeTtyTree* tree = [] {
    auto* t = new FakeTtyTree();
    for (int i = 0; i < kClassEntries; ++i) {
      t->AddClassEntry("ttyS" + std::to_string(i), Driver::kDirectory);
    }
    for (int i = 0; i < kDevEntries; ++i) t->AddNodeFile("node" + std::to_string(i), 0600);
    return t;
  }();
  return *tree;
}

/// One read's worth of records (32 bytes each: a header and a 16-byte name).
std::vector<std::byte> FullRead(const std::string& prefix, int names) {
  std::vector<std::byte> bytes;
  for (int i = 0; bytes.size() + 32 <= kReadBufferSize; ++i) {
    AppendRecord(bytes, i % 2 == 0 ? kInCreate : kInDelete, 16, prefix + std::to_string(i % names));
  }
  return bytes;
}

constexpr int64_t kRecordsPerRead = kReadBufferSize / 32;

void BM_StormFloor(benchmark::State& state) {
  const std::string root = Tree().ClassDir();
  std::string path;
  for (auto _ : state) {
    for (int64_t i = 0; i < kRecordsPerRead; ++i) {
      path.assign(root).append("dm-").append(std::to_string(i));
      struct stat st = {};
      benchmark::DoNotOptimize(::lstat(path.c_str(), &st));
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecordsPerRead);
}

void BM_StormOfUnrelatedNames(benchmark::State& state) {
  TPortNameFilter filter(Tree().ClassDir());
  TEventRing ring;
  const std::vector<std::byte> bytes = FullRead("dm-", 1000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(QueueEventRecords(bytes, ring, ZeroClock, &filter));
  }
  state.SetItemsProcessed(state.iterations() * kRecordsPerRead);
}

void BM_EventsOfKnownPorts(benchmark::State& state) {
  TPortNameFilter filter(Tree().ClassDir());
  auto ring = std::make_unique<TEventRing>();
  std::vector<std::byte> bytes;
  // Fewer records than the ring holds, so the walk never waits for the drain.
  for (int i = 0; i < kRingSize - 1; ++i) {
    AppendRecord(bytes, kInCreate, 16, "ttyS" + std::to_string(i));
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(QueueEventRecords(bytes, *ring, ZeroClock, &filter));
    testing::Drain(*ring);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kRingSize - 1));
}

void BM_PollFloor(benchmark::State& state) {
  UniqueDir dir(::opendir(Tree().DevDir().c_str()));
  for (auto _ : state) {
    ::rewinddir(dir.Get());
    while (const dirent* entry = ::readdir(dir.Get())) {
      struct stat st = {};
      benchmark::DoNotOptimize(
          ::fstatat(::dirfd(dir.Get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDevEntries);
}

void BM_PollPass(benchmark::State& state) {
  TPortNameFilter filter(Tree().ClassDir());
  TEventRing ring;
  TDirectoryPoller poller(Tree().DevDir());
  poller.Pass(ring, ZeroClock, &filter);
  for (auto _ : state) benchmark::DoNotOptimize(poller.Pass(ring, ZeroClock, &filter));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDevEntries);
}

BENCHMARK(BM_StormFloor);
BENCHMARK(BM_StormOfUnrelatedNames);
BENCHMARK(BM_EventsOfKnownPorts);
BENCHMARK(BM_PollFloor);
BENCHMARK(BM_PollPass);

}  // namespace
}  // namespace plovik

BENCHMARK_MAIN();
