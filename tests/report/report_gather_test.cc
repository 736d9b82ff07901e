/*
 * Builds a fake machine from a temporary device tree and a fake USB bus, then checks that
 * GatherReport and GatherPortReport turn it into a Report of listed ports, unlisted ports and USB
 * devices without a port. SetUp fills the tree and copies the bus facts into a FactContext, which
 * every test hands to the gatherer. Expected lines come from DescribePort, ExplainUnlistedPorts
 * and ExplainPortlessUsbDevices themselves, so the report must carry the same words those
 * functions give. Further tests cover the udev fixes offered, that no device node is opened,
 * reports for one name, and that the global PortList survives a gather.
 */
#include "report/report_gather.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bus/modem_ports.h"
#include "ports/port_list.h"
#include "support/fake_device_tree.h"
#include "support/fake_usb_bus.h"
#include "support/open_watch.h"
#include "words/port_details.h"
#include "words/portless_usb.h"
#include "words/unlisted_ports.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::OpenWatch;
using testing::PseudoTerminal;
using testing::UartShape;
using testing::UsbStrings;
using Lines = std::vector<std::string>;

// A machine with two adapters, a working UART, an empty UART
// slot, and a USB serial device without a port.
class GatherReportTest : public ::testing::Test {
 protected:
  // ttyS0's node links to the pseudo-terminal, where a probe would succeed, while ttyS1 has type
  // "0" and a plain node, so the two UARTs separate a chip that answers from an empty slot. Device
  // 1-5 exists only on the bus, with no TTY entry in the tree, which makes it the single portless
  // entry.
  void SetUp() override {
    const UsbStrings board{"Plovik Board", "Example Maker", "PLV42", "0403", "6001", {}};
    tree_.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", board);
    tree_.AddNode("ttyUSB0", 0666);
    tree_.AddById("usb-Example_Maker_Plovik_Board_PLV42-if00-port0", "../../ttyUSB0");
    tree_.AddByPath("pci-0000:00:14.0-usb-0:4:1.0-port0", "../../ttyUSB0");
    tree_.AddAlias("board", "ttyUSB0");
    tree_.AddCdcAcm("ttyACM0", "1-2", {"Uno", "Arduino", {}, "2341", "0043", {}});
    tree_.AddNode("ttyACM0", 0666);
    tree_.AddUart("ttyS0", UartShape::kPnp, "4", "0x3F8", "4");
    tree_.Tty().AddNodeLink("ttyS0", pty_.SlavePath());
    tree_.AddUart("ttyS1", UartShape::kPnp, "0", "0x0", "0");  // an empty slot
    tree_.AddNode("ttyS1", 0666);
    bus_.AddDevice("1-5", "10c4", "ea60", "CP2102 USB to UART");
    bus_.AddInterface("1-5", 0, "ff", "00", std::nullopt);
    context_ = bus_.Facts();
    context_.lookup = NoHardwareNames;
  }

  FakeDeviceTree tree_;
  FakeUsbBus bus_{tree_};
  PseudoTerminal pty_;
  FactContext context_;
};

TEST_F(GatherReportTest, HoldsWhatTheTooltipsSayInTheWindowsOrder) {
  const Report report = GatherReport(context_);
  // The order is that of the port sort: the ttyS name first, then ACM before USB; ttyS1 is left
  // out of the listed ports even though its node exists.
  ASSERT_EQ(report.listed.size(), 3u);
  EXPECT_EQ(report.listed[0].name, "ttyS0");
  EXPECT_EQ(report.listed[1].name, "ttyACM0");
  EXPECT_EQ(report.listed[2].name, "ttyUSB0");
  ProcessTable processes(context_.proc);
  for (const ListedPortReport& port : report.listed) {
    SCOPED_TRACE(port.name);
    EXPECT_EQ(port.node, tree_.DevDir() + port.name);
    EXPECT_EQ(port.lines, DescribePort(port.name, context_, processes));
  }

  const ListedPortReport& board = report.listed[2];
  EXPECT_EQ(board.driver, "ftdi_sio");
  EXPECT_EQ(board.usbInterface, "1-4:1.0");
  EXPECT_EQ(board.vendorId, 0x0403);
  EXPECT_EQ(board.productId, 0x6001);
  EXPECT_EQ(board.product, "Plovik Board");
  EXPECT_EQ(board.manufacturer, "Example Maker");
  EXPECT_EQ(board.serial, "PLV42");
  EXPECT_EQ(board.byId,
            Lines{tree_.DevDir() + "serial/by-id/usb-Example_Maker_Plovik_Board_PLV42-if00-port0"});
  EXPECT_EQ(board.byPath,
            Lines{tree_.DevDir() + "serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0"});
  EXPECT_EQ(board.aliases, Lines{tree_.DevDir() + "board"});
  EXPECT_FALSE(board.byIdShared);
  // This adapter's by-id link is its own, so that link is the path offered for copying; the Uno,
  // whose by-id is shared for lack of a serial number, falls back to its plain node path below.
  EXPECT_EQ(board.copies, board.byId[0]);
  EXPECT_EQ(board.lines.back(), "plovik --explain ttyUSB0 prints a udev rule for a fixed name");

  const ListedPortReport& uno = report.listed[1];
  EXPECT_TRUE(uno.byIdShared);  // no serial number
  EXPECT_EQ(uno.copies, tree_.DevDir() + "ttyACM0");

  const ListedPortReport& uart = report.listed[0];
  EXPECT_EQ(uart.driver, "serial");
  EXPECT_FALSE(uart.usbInterface);
  EXPECT_FALSE(uart.byIdShared);
  EXPECT_NE(uart.lines.back().find("middle-click copies"), std::string::npos);

  ASSERT_EQ(report.unlisted.size(), 1u);
  EXPECT_EQ(report.unlisted[0].name, "ttyS1");
  EXPECT_EQ(report.unlisted[0].why, UnlistedPortReport::Why::kNoHardware);
  EXPECT_EQ(Lines{report.unlisted[0].line}, ExplainUnlistedPorts(context_.ports));

  ASSERT_EQ(report.portless.size(), 1u);
  EXPECT_EQ(report.portless[0].interfaces, Lines{"1-5:1.0"});
  EXPECT_EQ(report.portless[0].vendorId, 0x10c4);
  EXPECT_EQ(Lines{report.portless[0].line}, ExplainPortlessUsbDevices(context_, processes));
}

// Keeps the kinds in the report's order, so the comparisons below check ordering too.
std::vector<UdevFix::Kind> KindsOf(const ListedPortReport& port) {
  std::vector<UdevFix::Kind> kinds;
  for (const UdevFix& fix : port.fixes) kinds.push_back(fix.kind);
  return kinds;
}

// What ModemManager said, for one test: the table is the program's own.
class ModemManagerSays {
 public:
  // Puts one AT port for the given name into the ModemPorts table under a fixed object path; the
  // destructor clears the whole table, so nothing is left for later gathers. Copies are deleted so
  // the table is cleared only once.
  explicit ModemManagerSays(const std::string& port) {
    ModemPorts().Put("/org/freedesktop/ModemManager1/Modem/0",
                     ModemFacts{{{port, ModemPortType::kAt}}, port, ""});
  }
  ~ModemManagerSays() { ModemPorts().Clear(); }
  ModemManagerSays(const ModemManagerSays&) = delete;
  ModemManagerSays& operator=(const ModemManagerSays&) = delete;
};

TEST_F(GatherReportTest, OffersTheLatencyAndModemManagerFixesWhereTheyApply) {
  using Kind = UdevFix::Kind;
  tree_.AddPortAttribute("ttyUSB0", "latency_timer", "16");
  {
    // The block bounds the entry's life, so the second gather below runs with the table empty
    // again.
    const ModemManagerSays says("ttyACM0");
    const Report report = GatherReport(context_);
    ASSERT_EQ(report.listed.size(), 3u);
    const ListedPortReport& board = report.listed[2];
    // A timer of 16 ms brings the latency fix after the fixed-name one; at 1 ms, further down,
    // that fix is no longer offered.
    EXPECT_EQ(board.latencyTimerMs, 16u);
    EXPECT_FALSE(board.modemManager);
    EXPECT_EQ(KindsOf(board), (std::vector<Kind>{Kind::kFixedName, Kind::kLatency}));
    const ListedPortReport& uno = report.listed[1];
    EXPECT_TRUE(uno.modemManager);
    EXPECT_FALSE(uno.latencyTimerMs);  // cdc_acm has no timer
    EXPECT_EQ(KindsOf(uno), (std::vector<Kind>{Kind::kFixedName, Kind::kModemManagerIgnore}));
    // The line the tooltip shows says why.
    EXPECT_NE(std::find(uno.lines.begin(), uno.lines.end(),
                        "used by ModemManager as a modem port (AT, primary)"),
              uno.lines.end());
  }
  // A timer at 1 ms already, and ModemManager silent: only the fixed names.
  tree_.AddPortAttribute("ttyUSB0", "latency_timer", "1");
  const Report report = GatherReport(context_);
  ASSERT_EQ(report.listed.size(), 3u);
  EXPECT_EQ(report.listed[2].latencyTimerMs, 1u);
  EXPECT_EQ(KindsOf(report.listed[2]), std::vector<Kind>{Kind::kFixedName});
  EXPECT_FALSE(report.listed[1].modemManager);
  EXPECT_EQ(KindsOf(report.listed[1]), std::vector<Kind>{Kind::kFixedName});
}

TEST_F(GatherReportTest, OpensNoDeviceNodeNotEvenTheUartsTheWindowWouldProbe) {
  // The pseudo-terminal slave behind ttyS0 is watched as well as the plain nodes; ttyS0 is still
  // among the three listed ports, so it is listed without being opened.
  OpenWatch watch({pty_.SlavePath(), tree_.DevDir() + "ttyUSB0", tree_.DevDir() + "ttyACM0",
                   tree_.DevDir() + "ttyS1"});
  const Report all = GatherReport(context_);
  const std::optional<Report> one = GatherPortReport("ttyS0", context_);
  EXPECT_EQ(watch.Opens(), 0);
  EXPECT_EQ(all.listed.size(), 3u);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->listed.size(), 1u);
}

TEST_F(GatherReportTest, OneNameGivesThatPortAloneListedOrNot) {
  // The by-id link resolves back to ttyUSB0, and only that port is reported, with the unlisted and
  // portless lists left empty.
  const std::optional<Report> board = GatherPortReport(
      "/dev/serial/by-id/usb-Example_Maker_Plovik_Board_PLV42-if00-port0", context_);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->listed.size(), 1u);
  EXPECT_EQ(board->listed[0].name, "ttyUSB0");
  EXPECT_TRUE(board->unlisted.empty());
  EXPECT_TRUE(board->portless.empty());

  const std::optional<Report> slot = GatherPortReport("/dev/ttyS1", context_);
  ASSERT_TRUE(slot);
  EXPECT_TRUE(slot->listed.empty());
  ASSERT_EQ(slot->unlisted.size(), 1u);
  EXPECT_EQ(slot->unlisted[0].line, "ttyS1: no hardware answers at this port");

  // A name that resolves to no node gives no report at all, whereas ttyS1 above yields an unlisted
  // entry.
  EXPECT_FALSE(GatherPortReport("ttyUSB9", context_));
}

TEST_F(GatherReportTest, LeavesTheProgramsOwnListAsItWas) {
  // PortList is a global optional that a gather must not replace or empty; reset() afterwards
  // leaves it empty for other tests.
  PortList.emplace();
  PortList->Append("ttyX");
  GatherReport(context_);
  ASSERT_TRUE(PortList);
  EXPECT_EQ(PortList->Names(), Lines{"ttyX"});
  PortList.reset();
}

}  // namespace
}  // namespace plovik
