// What a tooltip costs the GUI thread, beside the tick (linked into bench_tick):
//
//   BM_DescribePort          a USB adapter's tooltip: sysfs attributes, and its three links
//                            (by-id, by-path, an alias) found among a /dev of 300 entries;
//   BM_StablePath            what a middle click copies, in the same tree;
//   BM_ExplainUnlistedPorts  the blank area's tooltip over a class directory of 60 entries
//                            (consoles, adapters, UART slots that probe and fail);
//   BM_DescribePortHere      the tooltip of this machine's ttyS0 from the real /sys and /dev
//                            (reads only; left out where there is no ttyS0).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "ports/fake_device_tree.h"
#include "ports/port_details.h"
#include "ports/stable_paths.h"
#include "ports/unlisted_ports.h"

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

void BM_DescribePort(benchmark::State& state) {
  const PortRoots roots = BusyDev().Roots();
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = DescribePort("ttyUSB0", roots).size();
    benchmark::DoNotOptimize(lines);
  }
  // product, maker, driver, three links, the middle-click line
  if (lines != 7) state.SkipWithError("the tooltip does not have the lines it should");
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
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = ExplainUnlistedPorts(roots, facts).size();
    benchmark::DoNotOptimize(lines);
  }
  if (::geteuid() == 0 && lines != 4) state.SkipWithError("expected the four UART slots");
}

void BM_DescribePortHere(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DescribePort("ttyS0").size());
}

BENCHMARK(BM_DescribePort)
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
