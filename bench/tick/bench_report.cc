// What `plovik --explain` costs beside the tooltips it repeats, on one machine (linked into
// bench_tick), each with N more processes of ours asleep, one of them holding ttyUSB0 open:
//
//   BM_ReportRowTooltip/N  the row tooltip of ttyUSB0: the process table once, its lines;
//   BM_ReportBlankPlace/N  the blank place's tooltip: departures, devices without a port,
//                          unlisted ports, through one reading of the process table;
//   BM_Report/N            the whole report of the same machine (every listed port, the
//                          unlisted TTYs, the devices without a port, through one reading of
//                          the process table), written as text to /dev/null.
//
// The machine: four FTDI adapters with by-id and by-path links (ttyUSB0 with an alias too)
// among a /dev of 300 entries, an empty UART slot, and a bus of 20 USB devices of which three
// look like serial adapters and have no port.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bench_bus.h"
#include "facts/process_table.h"
#include "report/report_gather.h"
#include "report/report_text.h"
#include "sleeping_children.h"
#include "support/fake_usb_bus.h"
#include "view/port_hint.h"
#include "words/port_details.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::UartShape;
using testing::UsbStrings;

constexpr int kDevEntries = 300;

struct ReportMachine {
  ReportMachine() {
    const UsbStrings ftdi{"FT232R USB UART", "FTDI", "A50285BI", "0403", "6001", std::nullopt};
    int entries = 0;
    for (int i = 0; i < 4; ++i, ++entries) {
      const std::string name = "ttyUSB" + std::to_string(i);
      tree.AddUsbSerial(name, "1-" + std::to_string(i + 1), "ftdi_sio", ftdi);
      tree.AddNode(name, 0666);
      tree.AddById("usb-FTDI_FT232R_USB_UART_A5028" + std::to_string(i) + "-if00-port0",
                   "../../" + name);
      tree.AddByPath("pci-0000:00:14.0-usb-0:" + std::to_string(i + 1) + ":1.0-port0",
                     "../../" + name);
    }
    tree.AddAlias("arduino", "ttyUSB0");
    tree.AddUart("ttyS1", UartShape::kPnp, "0", "0x0", "0");
    tree.AddNode("ttyS1", 0666);
    entries += 3;
    for (int i = 0; entries < kDevEntries; ++i, ++entries) {
      tree.AddNode("node" + std::to_string(i), 0600);
    }
    testing::AddKeyboards(bus);
    testing::AddPortlessAdapters(bus);
  }
  FakeDeviceTree tree;
  FakeUsbBus bus{tree};
};

/// The machine's context (processes in the real /proc) with `state.range(0)` more sleeping
/// processes, the first holding ttyUSB0; nullopt with an error on `state` when the system
/// would not start them all.
std::optional<FactContext> Prepared(benchmark::State& state,
                                    std::optional<SleepingChildren>& children) {
  static ReportMachine* const machine = new ReportMachine;
  FactContext context = machine->tree.Facts();
  children.emplace(static_cast<int>(state.range(0)) + 1, context.ports.dev + "ttyUSB0");
  if (!children->Complete()) {
    state.SkipWithError("could not start the processes");
    return std::nullopt;
  }
  return context;
}

void BM_ReportRowTooltip(benchmark::State& state) {
  std::optional<SleepingChildren> children;
  const std::optional<FactContext> context = Prepared(state, children);
  if (!context) return;
  for (auto _ : state) {
    ProcessTable processes(context->proc);
    benchmark::DoNotOptimize(DescribePort("ttyUSB0", *context, processes).size());
  }
}

void BM_ReportBlankPlace(benchmark::State& state) {
  std::optional<SleepingChildren> children;
  const std::optional<FactContext> context = Prepared(state, children);
  if (!context) return;
  for (auto _ : state) benchmark::DoNotOptimize(BlankPlaceLines(*context).size());
}

void BM_Report(benchmark::State& state) {
  std::optional<SleepingChildren> children;
  const std::optional<FactContext> context = Prepared(state, children);
  if (!context) return;
  FILE* out = std::fopen("/dev/null", "w");
  std::size_t ports = 0;
  for (auto _ : state) {
    const Report report = GatherReport(*context);
    ports = report.listed.size();
    if (!WriteReportText(report, ReportScope::kFull, out)) state.SkipWithError("write failed");
  }
  std::fclose(out);
  if (ports != 4) state.SkipWithError("the report does not list the four adapters");
}

BENCHMARK(BM_ReportRowTooltip)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportBlankPlace)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Report)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace plovik
