/*
 * Tests the lines about a port's former names. DescribeFormerNames turns FormerName records (an
 * old name, when it was left or nothing, and who holds it) into sentences, and ClockTimeText gives
 * a wall time as hours and minutes. DescribePort is checked to show such a line for a port that
 * came back under a new name while a process still holds the old one. UtcClock pins the time zone
 * so clock text reads the same everywhere.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "facts/departure_memory.h"
#include "support/fake_usb_bus.h"
#include "words/former_names.h"
#include "words/port_details.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using Lines = std::vector<std::string>;

/// The local clock set to UTC for the test's life, so that times read the same anywhere.
class UtcClock {
 public:
  // TZ is saved only when it is set, so the destructor can remove it rather than set it to an
  // empty value.
  UtcClock() {
    if (const char* tz = ::getenv("TZ")) saved_ = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~UtcClock() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at construction.
  std::optional<std::string> saved_;
};

// 2023-11-14 22:13:20 UTC.
constexpr std::time_t kWallNow = 1'700'000'000;

// ttyACM0 left at 10'000 and now is 100'000, so it left 90 s before 22:13:20, which is 22:11:50,
// shown as 22:11.
TEST(FormerNameLines, SayTheOldNameItsTimeAndEachHolder) {
  UtcClock utc;
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  bus.AddProcess(4242, "picocom");
  bus.AddProcess(17, "gpsd");
  ProcessTable processes(bus.Facts().proc);
  const std::vector<FormerName> names = {
      // Left 90 s before now: 22:11:50.
      {"ttyACM0", 10'000, false, {{4242, true, true}, {17, false, true}}},
      {"ttyACM2", std::nullopt, true, {{4242, true, false}, {999'999, true, false}}},
  };
  EXPECT_EQ(DescribeFormerNames(names, 100'000, kWallNow, processes),
            (Lines{"was ttyACM0 until 22:11; picocom (pid 4242) still holds ttyACM0; ttyACM0 "
                   "is still locked by gpsd (pid 17)",
                   "may have been ttyACM2; picocom (pid 4242) still holds ttyACM2; another "
                   "process (pid 999999) still holds ttyACM2"}));
  EXPECT_TRUE(DescribeFormerNames({}, 100'000, kWallNow, processes).empty());
  EXPECT_EQ(ClockTimeText(kWallNow), "22:13");
  // 22:13:20 plus 1 h 47 min is 00:00:20 the next day, so the text wraps past midnight.
  EXPECT_EQ(ClockTimeText(kWallNow + 3600 + 47 * 60), "00:00");
}

// Read through TestClock; the test moves it between steps.
int64_t testNow = 0;
int64_t TestClock() { return testNow; }

// The row tooltip of the port that came back, from the program's own departure memory.
TEST(FormerNameLines, StandInTheNewPortsTooltipBelowItsHolders) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  testing::UsbStrings strings;
  strings.product = "Pico";
  strings.serial = "E6605838";
  strings.idVendor = "2e8a";
  strings.idProduct = "000a";
  tree.AddCdcAcm("ttyACM0", "1-4", strings);
  // The node points at /dev/null, so a process that later has /dev/null open counts as a holder of
  // ttyACM0.
  tree.Tty().AddNodeLink("ttyACM0", "/dev/null");
  FactContext context = bus.Facts();
  testNow = 50'000;
  context.clock = TestClock;
  Departures = TDepartureMemory();
  RememberArrival("ttyACM0", context.clock, context.ports);
  std::filesystem::remove(tree.Tty().ClassDir() + "ttyACM0");
  std::filesystem::remove(tree.DevDir() + "ttyACM0");
  testNow = 60'000;
  RememberDeparture("ttyACM0", context.clock);
  // The same USB path 1-4 with the same strings comes back as ttyACM1, a node pointing at
  // /dev/zero.
  tree.AddCdcAcm("ttyACM1", "1-4", strings);
  tree.Tty().AddNodeLink("ttyACM1", "/dev/zero");
  bus.AddProcess(4242, "picocom");
  bus.AddOpenFile(4242, 3, "/dev/null");
  testNow = 61'000;

  // A new process table on every call, so removing picocom's descriptors takes effect on the next
  // call.
  const auto lineOf = [&](const char* name) -> std::optional<std::string> {
    ProcessTable processes(context.proc);
    for (const std::string& line : DescribePort(name, context, processes)) {
      if (line.find("was ttyACM0 until") != std::string::npos) return line;
    }
    return std::nullopt;
  };
  const std::optional<std::string> line = lineOf("ttyACM1");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->ends_with("; picocom (pid 4242) still holds ttyACM0")) << *line;
  // Once picocom lets go it was an ordinary replug.
  std::filesystem::remove_all(context.proc + "4242/fd");
  EXPECT_FALSE(lineOf("ttyACM1"));
  Departures = TDepartureMemory();
}

}  // namespace
}  // namespace plovik
