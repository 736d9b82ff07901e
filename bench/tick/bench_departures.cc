// What remembering departures costs (linked into bench_tick):
//
//   BM_ReadPortIdentity      what an arrival reads on the GUI thread so that the port can be
//                            named once it is gone: a USB adapter's identity from sysfs;
//   BM_IsSerialPortBaseline  beside it, the qualification the same arrival already runs on
//                            the same port;
//   BM_DescribeDepartures    the blank area's departure lines for five remembered ports,
//                            each judged from sysfs and /proc;
//   BM_ExplainPortlessUsb    the blank area's lines on USB devices without a port, over a bus
//                            of 19 devices, two of them serial chips without a driver, one
//                            of those held through usbfs (a fake /proc of one process);
//   BM_FindBrltty            the search for brltty that a usbfs claim adds, over this
//                            machine's /proc.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_bus.h"
#include "facts/departure_memory.h"
#include "facts/port_identity.h"
#include "facts/process_table.h"
#include "ports/serial_port.h"
#include "support/fake_usb_bus.h"
#include "words/departure_lines.h"
#include "words/portless_usb.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::UsbStrings;

const UsbStrings kCh340{"USB Serial", "QinHeng", std::nullopt, "1a86", "7523", std::nullopt};

/// Five adapters, ttyUSB0 .. ttyUSB4 at 1-1 .. 1-5, with nodes the benchmark may open, and a
/// bus listing 19 devices: 17 keyboards and two serial chips without a driver.
struct Machine {
  Machine() {
    for (int i = 0; i < 5; ++i) {
      const std::string name = "ttyUSB" + std::to_string(i);
      const std::string usb = "1-" + std::to_string(i + 1);
      tree.AddUsbSerial(name, usb, "ch341", kCh340);
      tree.AddNode(name, 0666);
      bus.SetDevnum(usb, 10 + i);
    }
    testing::AddKeyboards(bus);
    bus.AddDevice("3-1", "0403", "0000", "FT232R USB UART");
    bus.AddInterface("3-1", 0, "ff", "ff", std::nullopt);
    bus.AddDevice("3-2", "10c4", "ea60", "CP2102");
    bus.AddInterface("3-2", 0, "ff", "00", std::string("usbfs"));
  }
  FakeDeviceTree tree;
  FakeUsbBus bus{tree};
};

Machine& TheMachine() {
  static Machine* const machine = new Machine;
  return *machine;
}

void BM_ReadPortIdentity(benchmark::State& state) {
  const PortRoots roots = TheMachine().tree.Roots();
  PortIdentity identity;
  for (auto _ : state) {
    identity = ReadPortIdentity("ttyUSB0", roots);
    benchmark::DoNotOptimize(identity.name.data());
  }
  if (!identity.interface || identity.usb.vendorId != 0x1a86 || !identity.usb.devnum) {
    state.SkipWithError("the identity is incomplete");
  }
}

void BM_IsSerialPortBaseline(benchmark::State& state) {
  const PortRoots roots = TheMachine().tree.Roots();
  bool usable = false;
  for (auto _ : state) {
    usable = IsSerialPort("ttyUSB0", roots);
    benchmark::DoNotOptimize(usable);
  }
  if (!usable) state.SkipWithError("ttyUSB0 does not qualify");
}

void BM_DescribeDepartures(benchmark::State& state) {
  Machine& machine = TheMachine();
  std::vector<Departure> recent;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "ttyUSB" + std::to_string(i);
    recent.push_back(Departure{ReadPortIdentity(name, machine.tree.Roots()), 0, {}, false});
  }
  // The real /proc, so the search for brltty reads as many names as this machine runs.
  const FactContext context = machine.tree.Facts();
  std::size_t lines = 0;
  for (auto _ : state) {
    ProcessTable processes(context.proc);
    lines = DescribeDepartures(recent, 60'000, context, processes).size();
    benchmark::DoNotOptimize(lines);
  }
  if (lines != 5) state.SkipWithError("expected five lines");
}

void BM_ExplainPortlessUsb(benchmark::State& state) {
  TheMachine().bus.AddProcess(1, "init");
  const FactContext context = TheMachine().bus.Facts();
  std::size_t lines = 0;
  for (auto _ : state) {
    ProcessTable processes(context.proc);
    lines = ExplainPortlessUsbDevices(context, processes).size();
    benchmark::DoNotOptimize(lines);
  }
  if (lines != 2) state.SkipWithError("expected the two chips without a driver");
}

void BM_FindBrltty(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ProcessTable().FindNamed("brltty"));
}

BENCHMARK(BM_ReadPortIdentity)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IsSerialPortBaseline)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DescribeDepartures)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ExplainPortlessUsb)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FindBrltty)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace plovik
