/*
 * Tests how a port's use by ModemManager is worded. DescribeModemUse looks a port name up in a
 * ModemPortTable and returns a line or nothing, and DescribePort adds that line, taken from the
 * shared ModemPorts() table, right below the driver line. OneModem builds the table both suites
 * use, and the fixture clears the shared table after each test so a filled table never carries
 * over.
 */
#include "words/modem_use.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_device_tree.h"
#include "words/port_details.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::UsbStrings;

// One modem with a port of each kind the line words differently.
ModemPortTable OneModem() {
  ModemPortTable table;
  // ttyUSB7 is the primary port without being listed, and ttyACM10 is listed while ttyACM1 is
  // queried; ttyACM1 expecting nothing shows that names are matched whole, not by prefix.
  table.Put("/org/freedesktop/ModemManager1/Modem/0",
            ModemFacts{.ports = {{"ttyUSB2", ModemPortType::kAt},
                                 {"ttyUSB1", ModemPortType::kGps},
                                 {"ttyUSB3", ModemPortType::kQcdm},
                                 {"ttyUSB4", ModemPortType::kUnknown},
                                 {"ttyUSB5", ModemPortType::kIgnored},
                                 {"ttyUSB6", static_cast<ModemPortType>(42)},
                                 {"ttyACM10", ModemPortType::kAt}},
                       .primaryPort = "ttyUSB7",
                       .device = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3"});
  // ttyACM0 is both listed as AT and primary, which the expected line joins as "(AT, primary)".
  table.Put(
      "/org/freedesktop/ModemManager1/Modem/1",
      ModemFacts{
          .ports = {{"ttyACM0", ModemPortType::kAt}}, .primaryPort = "ttyACM0", .device = ""});
  return table;
}

// An empty `line` means the port gets no ModemManager line at all.
struct LineCase {
  const char* port;
  std::optional<std::string> line;
};

// Names each parameter by its port in gtest output.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.port; }

const LineCase kLines[] = {
    {"ttyACM0", "used by ModemManager as a modem port (AT, primary)"},
    {"ttyUSB2", "used by ModemManager as a modem port (AT)"},
    {"ttyUSB1", "used by ModemManager as a modem port (GPS)"},
    {"ttyUSB3", "used by ModemManager as a modem port (QCDM)"},
    // A type that says nothing, or one this program does not know, leaves the parentheses out.
    {"ttyUSB4", "used by ModemManager as a modem port"},
    {"ttyUSB6", "used by ModemManager as a modem port"},
    {"ttyUSB7", "used by ModemManager as a modem port (primary)"},
    // Listed but left alone, or not listed at all: nothing to say.
    {"ttyUSB5", std::nullopt},
    {"ttyACM1", std::nullopt},
    {"ttyS0", std::nullopt},
};

class ModemUseLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ModemUseLines, SayHowModemManagerUsesThePort) {
  EXPECT_EQ(DescribeModemUse(GetParam().port, OneModem()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(EachKind, ModemUseLines, ::testing::ValuesIn(kLines));

TEST(ModemUseLines, AnEmptyTableSaysNothing) {
  EXPECT_EQ(DescribeModemUse("ttyACM0", ModemPortTable{}), std::nullopt);
}

// The row tooltip reads the table ModemManager's answers fill.
class ModemUseInTooltip : public ::testing::Test {
 protected:
  // ModemPorts() is shared state; clearing it keeps a table set by one test from reaching the
  // next.
  void TearDown() override { ModemPorts().Clear(); }

  std::vector<std::string> Describe(const std::string& name) {
    const FactContext context = tree_.Facts();
    ProcessTable processes(context.proc);
    return DescribePort(name, context, processes);
  }

  FakeDeviceTree tree_;
};

TEST_F(ModemUseInTooltip, TheRowTooltipSaysSoBelowTheDriverLine) {
  const UsbStrings modem{"LTE Module", "Quectel", std::nullopt, "2c7c", "0125", std::nullopt};
  tree_.AddCdcAcm("ttyACM0", "1-3", modem);
  tree_.AddNode("ttyACM0", 0666);
  tree_.AddCdcAcm("ttyACM1", "1-4", modem);
  tree_.AddNode("ttyACM1", 0666);
  // Taken while the table is still empty, so the filled table must add exactly one line.
  const std::vector<std::string> before = Describe("ttyACM0");

  ModemPorts() = OneModem();
  const std::vector<std::string> lines = Describe("ttyACM0");
  const std::string said = "used by ModemManager as a modem port (AT, primary)";
  ASSERT_EQ(lines.size(), before.size() + 1);
  // The driver line of the port on bus 1-3; the modem line must follow it directly.
  const auto driver = std::find(lines.begin(), lines.end(), "driver cdc_acm, USB 1-3:1.0");
  ASSERT_NE(driver, lines.end());
  EXPECT_EQ(*(driver + 1), said);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1);
  // The other port of the same model is no modem's.
  const std::vector<std::string> other = Describe("ttyACM1");
  // ttyACM1 has the same strings but is absent from the table, so matching goes by port name, not
  // by model.
  EXPECT_EQ(std::count(other.begin(), other.end(), said), 0);
}

}  // namespace
}  // namespace plovik
