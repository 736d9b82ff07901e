// What a tooltip costs the GUI thread, beside the tick (linked into bench_tick):
//
//   BM_DescribePort          a USB adapter's tooltip: sysfs attributes, and its three links
//                            (by-id, by-path, an alias) found among a /dev of 300 entries;
//   BM_DescribePortHolders/N the same tooltip with N more processes of ours asleep, one of them
//                            holding the port open: the scan of /proc for who holds it;
//   BM_DescribePortLocks/L   the tooltip with 500 more processes as above, /proc seen through
//                            a tree of links to its processes beside a lock table of L lines,
//                            one of them a lock on the port: 0 against 200 is what reading
//                            the lock table costs;
//   BM_HolderScanFloor/N     the system calls that scan cannot do without, among the same
//                            processes: one open of each descriptor table and one stat of
//                            each descriptor, the tables listed beforehand;
//   BM_StablePath            what a middle click copies, in the same tree;
//   BM_ExplainUnlistedPorts  the blank area's lines on unlisted ports over a class directory of
//                            60 entries (consoles, adapters, UART slots that probe and fail);
//   BM_DescribePortHere      the tooltip of this machine's ttyS0 from the real /sys and /dev
//                            (reads only; left out where there is no ttyS0).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facts/process_table.h"
#include "facts/stable_paths.h"
#include "ports/serial_port.h"
#include "sleeping_children.h"
#include "support/fake_device_tree.h"
#include "support/scoped_temp_dir.h"
#include "words/port_details.h"
#include "words/unlisted_ports.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::UartShape;
using testing::UsbStrings;

constexpr int kDevEntries = 300;
constexpr int kClassEntries = 60;

const UsbStrings kAdapter{"FT232R USB UART", "FTDI", "A50285BI", "0403", "6001", std::nullopt};

/// A /dev much like a desktop's: four adapters with their by-id and by-path links, the
/// measured one (ttyUSB0) with an alias as well, a score of other links, a few folders and
/// device nodes up to kDevEntries entries directly in /dev.
const FakeDeviceTree& BusyDev() {
  static const FakeDeviceTree* const tree = [] {
    auto* t = new FakeDeviceTree;
    int entries = 0;
    for (int i = 0; i < 4; ++i) {
      const std::string name = "ttyUSB" + std::to_string(i);
      t->AddUsbSerial(name, "1-" + std::to_string(i + 1), "ftdi_sio", kAdapter);
      t->AddNode(name, 0666);
      t->AddById("usb-FTDI_FT232R_USB_UART_A5028" + std::to_string(i) + "-if00-port0",
                 "../../" + name);
      t->AddByPath("pci-0000:00:14.0-usb-0:" + std::to_string(i + 1) + ":1.0-port0",
                   "../../" + name);
      ++entries;
    }
    t->AddAlias("arduino", "ttyUSB0");
    entries += 2;  // the alias and the serial folder
    for (int i = 0; i < 20; ++i, ++entries) {
      t->AddAlias("link" + std::to_string(i), "node" + std::to_string(i));
    }
    for (int i = 0; entries < kDevEntries; ++i, ++entries) {
      t->AddNode("node" + std::to_string(i), 0600);
    }
    return t;
  }();
  return *tree;
}

/// A class directory of kClassEntries: virtual consoles (no driver), four adapters, four
/// UART slots whose nodes open but are no terminals.
const FakeDeviceTree& BusyClass() {
  static const FakeDeviceTree* const tree = [] {
    auto* t = new FakeDeviceTree;
    for (int i = 0; i < 4; ++i) {
      const std::string usb = "ttyUSB" + std::to_string(i);
      t->AddUsbSerial(usb, "1-" + std::to_string(i + 1), "ftdi_sio", kAdapter);
      t->AddNode(usb, 0666);
      const std::string uart = "ttyS" + std::to_string(i);
      t->AddUart(uart, UartShape::kPnp, "4", "0x3F8", "4");
      t->AddNode(uart, 0666);
    }
    for (int i = 0; i < kClassEntries - 8; ++i) {
      const std::string console = "tty" + std::to_string(i);
      t->Tty().AddClassEntry(console, testing::Driver::kNone);
      t->AddNode(console, 0620);
    }
    return t;
  }();
  return *tree;
}

/// A row's tooltip as a showing reads it: the process table once, then the port's lines.
std::vector<std::string> RowTooltip(const std::string& name, const FactContext& context) {
  ProcessTable processes(context.proc);
  return DescribePort(name, context, processes);
}

void BM_DescribePort(benchmark::State& state) {
  const FactContext context = BusyDev().Facts();
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = RowTooltip("ttyUSB0", context).size();
    benchmark::DoNotOptimize(lines);
  }
  // product, maker, driver, three links, the middle-click line, the command for a fix
  if (lines != 8) state.SkipWithError("the tooltip does not have the lines it should");
}

/// The port holder and `state.range(0)` more sleeping processes, or an error on `state`
/// (the caller then returns) when the system would not start them all.
std::optional<FactContext> WithSleepingChildren(benchmark::State& state,
                                                std::optional<SleepingChildren>& children) {
  FactContext context = BusyDev().Facts();
  children.emplace(static_cast<int>(state.range(0)) + 1, context.ports.dev + "ttyUSB0");
  if (!children->Complete()) {
    state.SkipWithError("could not start the processes");
    return std::nullopt;
  }
  return context;
}

void BM_DescribePortHolders(benchmark::State& state) {
  std::optional<SleepingChildren> children;
  const std::optional<FactContext> context = WithSleepingChildren(state, children);
  if (!context) return;
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = RowTooltip("ttyUSB0", *context).size();
    benchmark::DoNotOptimize(lines);
  }
  // product, maker, driver, the holder, three links, the middle-click line, the command
  if (lines != 9) state.SkipWithError("the holder is not named");
}

/// A lock table of `lines` lines as the kernel writes it: one lock held on `node` by `holder`,
/// the rest on other files of the same file system, a few of them with a request waiting.
std::string LockTable(int lines, const std::string& node, pid_t holder) {
  struct stat st = {};
  if (lines == 0 || ::stat(node.c_str(), &st) != 0) return "";
  std::string table;
  char line[160];
  for (int i = 0; i < lines; ++i) {
    const bool waiting = i % 20 == 19;
    const bool onNode = i == lines / 2;
    const auto inode =
        static_cast<unsigned long long>(onNode ? st.st_ino : 100000u + static_cast<unsigned>(i));
    std::snprintf(line, sizeof line, "%d: %s%s  ADVISORY  WRITE %d %02x:%02x:%llu 0 EOF\n",
                  waiting ? i : i + 1, waiting ? "-> " : "", i % 3 == 0 ? "POSIX" : "FLOCK",
                  onNode ? static_cast<int>(holder) : 1000 + i, ::major(st.st_dev),
                  ::minor(st.st_dev), inode);
    table += line;
  }
  return table;
}

void BM_DescribePortLocks(benchmark::State& state) {
  // The same processes as BM_DescribePortHolders/500; the second of them locks the port.
  constexpr int kMoreProcesses = 500;
  FactContext context = BusyDev().Facts();
  SleepingChildren children(kMoreProcesses + 1, context.ports.dev + "ttyUSB0");
  if (!children.Complete()) return state.SkipWithError("could not start the processes");
  // A /proc of links to the real one's processes (the tree is no procfs, so a descriptor table
  // costs one read more than in /proc itself, with the lock table or without it).
  testing::ScopedTempDir proc;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::filesystem::create_symlink(entry.path(), proc.path() / name, error);
  }
  const std::string table = LockTable(static_cast<int>(state.range(0)),
                                      context.ports.dev + "ttyUSB0", children.Pids()[1]);
  std::FILE* locks = std::fopen((proc.root() + "locks").c_str(), "w");
  if (locks == nullptr) return state.SkipWithError("could not write the lock table");
  std::fwrite(table.data(), 1, table.size(), locks);
  std::fclose(locks);
  context.proc = proc.root();
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = RowTooltip("ttyUSB0", context).size();
    benchmark::DoNotOptimize(lines);
  }
  // product, maker, driver, the holder (and with the table the locker), three links, the
  // middle-click line, the command for a fix
  if (lines != (state.range(0) == 0 ? 9u : 10u)) state.SkipWithError("the holders are not named");
}

void BM_HolderScanFloor(benchmark::State& state) {
  std::optional<SleepingChildren> children;
  if (!WithSleepingChildren(state, children)) return;
  // Every descriptor table that this user may read, and the names in it, as they stand now.
  std::vector<std::pair<std::string, std::vector<std::string>>> tables;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string fdDir = process.path().string() + "/fd";
    std::vector<std::string> names;
    std::error_code refused;
    for (const auto& fd : std::filesystem::directory_iterator(fdDir, refused)) {
      names.push_back(fd.path().filename().string());
    }
    if (!refused) tables.emplace_back(fdDir, std::move(names));
  }
  std::size_t statted = 0;
  for (auto _ : state) {
    statted = 0;
    for (const auto& [fdDir, names] : tables) {
      const int table = ::open(fdDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (table < 0) continue;
      for (const std::string& name : names) {
        struct stat held = {};
        if (::fstatat(table, name.c_str(), &held, 0) == 0) ++statted;
      }
      ::close(table);
    }
    benchmark::DoNotOptimize(statted);
  }
  state.counters["descriptors"] = static_cast<double>(statted);
}

void BM_StablePath(benchmark::State& state) {
  const PortRoots roots = BusyDev().Roots();
  std::string path;
  for (auto _ : state) {
    path = StablePath("ttyUSB0", roots);
    benchmark::DoNotOptimize(path.data());
  }
  if (path.find("/serial/by-id/") == std::string::npos) state.SkipWithError("no by-id link");
}

void BM_ExplainUnlistedPorts(benchmark::State& state) {
  const PortRoots roots = BusyClass().Roots();
  const GroupFacts facts = CurrentGroupFacts();
  // The program's scan has probed the UARTs before any tooltip shows.
  for (int i = 0; i < 4; ++i) IsSerialPort("ttyS" + std::to_string(i), roots);
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = ExplainUnlistedPorts(roots, facts).size();
    benchmark::DoNotOptimize(lines);
  }
  if (::geteuid() == 0 && lines != 4) state.SkipWithError("expected the four UART slots");
}

void BM_DescribePortHere(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RowTooltip("ttyS0", FactContext{}).size());
}

BENCHMARK(BM_DescribePort)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DescribePortHolders)
    ->Arg(0)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DescribePortLocks)
    ->Arg(0)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HolderScanFloor)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StablePath)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExplainUnlistedPorts)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Registered only where there is a ttyS0, so a machine without one reports no error.
const bool kHereRegistered = [] {
  if (::access("/sys/class/tty/ttyS0/device", F_OK) != 0) return false;
  benchmark::RegisterBenchmark("BM_DescribePortHere", BM_DescribePortHere)
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  return true;
}();

}  // namespace
}  // namespace plovik
