// The blank area's tooltip as a showing reads it (linked into bench_tick):
//
//   BM_BlankPlace/N  five departures (two unplugged, one taken through usbfs, one let go, one
//                    whose interface went), three USB serial devices without a port among 20
//                    on the bus, the unlisted ports of the same tree, and N more processes of
//                    ours asleep: every line, through one reading of the process table.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_bus.h"
#include "facts/departure_memory.h"
#include "facts/port_identity.h"
#include "sleeping_children.h"
#include "support/fake_usb_bus.h"
#include "view/port_hint.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::UsbStrings;

/// Five adapters that left (ttyUSB0 .. ttyUSB4 at 1-1 .. 1-5: two unplugged, one taken through
/// usbfs, one let go, one whose interface went), remembered in `Departures`, and a bus of 20
/// devices: 17 keyboards, an FTDI chip whose product ID was erased, an ACM board without a
/// driver and a CP2102 that a program holds through usbfs (the adapters' own interfaces give
/// no class).
struct DepartedMachine {
  DepartedMachine() {
    const UsbStrings ch340{"USB Serial", "QinHeng", std::nullopt, "1a86", "7523", std::nullopt};
    Departures = TDepartureMemory();
    for (int i = 0; i < 5; ++i) {
      const std::string name = "ttyUSB" + std::to_string(i);
      const std::string usb = "1-" + std::to_string(i + 1);
      tree.AddUsbSerial(name, usb, "ch341", ch340);
      tree.AddNode(name, 0666);
      bus.AddUsbNode(usb, 1, 10 + i);
      Departures.Arrived(ReadPortIdentity(name, tree.Roots()), 0);
    }
    bus.Unplug("1-1");
    bus.ClaimThroughUsbfs("1-2", "ttyUSB1");
    bus.LetGo("1-3", "ttyUSB2");
    bus.Unplug("1-4");
    bus.DropInterface("1-5");
    for (int i = 0; i < 5; ++i) Departures.Departed("ttyUSB" + std::to_string(i), 10'000 + i);
    testing::AddKeyboards(bus);
    testing::AddPortlessAdapters(bus);
  }
  FakeDeviceTree tree;
  FakeUsbBus bus{tree};
};

int64_t AMinuteIn() { return 60'000; }

void BM_BlankPlace(benchmark::State& state) {
  static DepartedMachine* const machine = new DepartedMachine;
  // This machine's processes, and as many more as asked, in the real /proc.
  SleepingChildren children(static_cast<int>(state.range(0)) + 1, "/dev/null");
  if (!children.Complete()) {
    state.SkipWithError("could not start the processes");
    return;
  }
  FactContext context = machine->tree.Facts();
  context.clock = AMinuteIn;
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = BlankPlaceLines(context).size();
    benchmark::DoNotOptimize(lines);
  }
  // five departures, three devices without a port, at least one line on unlisted ports
  if (lines < 9) state.SkipWithError("the blank place lacks lines");
}

BENCHMARK(BM_BlankPlace)
    ->Arg(0)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace plovik
