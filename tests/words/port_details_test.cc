#include "words/port_details.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "facts/stable_paths.h"
#include "support/fake_device_tree.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::OpenDescriptorCount;
using testing::UartShape;
using testing::UsbStrings;
using Lines = std::vector<std::string>;

Lines Describe(const std::string& name, const FactContext& context) {
  ProcessTable processes(context.proc);
  return DescribePort(name, context, processes);
}

/// The last line of a USB port's tooltip: the command that prints a rule for a fixed name.
std::string FixPointer(const std::string& name) {
  return "plovik --explain " + name + " prints a udev rule for a fixed name";
}

/// The tooltip of `name` in `tree`, with `lookup` as the hardware database.
Lines Describe(const std::string& name, const FakeDeviceTree& tree,
               HardwareNameLookup lookup = HardwareDatabaseNames) {
  FactContext context = tree.Facts();
  context.lookup = lookup;
  return Describe(name, context);
}

const UsbStrings kFtdi{"FT232R USB UART", "FTDI", "A50285BI", "0403", "6001", "FT232R USB UART"};

// A small hardware database: a vendor and model for two devices, a vendor alone for a third.
HardwareNames SmallDatabase(uint16_t vendor, uint16_t product) {
  if (vendor == 0x1a86 && product == 0x7523)
    return {"QinHeng Electronics", "CH340 serial converter"};
  if (vendor == 0x2341 && product == 0x0043) return {"Arduino SA", "Uno R3 (CDC ACM)"};
  if (vendor == 0x067b) return {"Prolific Technology, Inc.", std::nullopt};
  return {};
}

// A database that must not be asked: the device names itself.
HardwareNames UnaskedDatabase(uint16_t vendor, uint16_t product) {
  ADD_FAILURE() << "database asked for " << vendor << ":" << product;
  return {"Wrong Vendor", "Wrong Model"};
}

const std::string kSharedNotice =
    "this by-id name is shared by every adapter of this model: no serial number";

constexpr const char* kFromDb = " (from the hardware database)";

// Each case builds one device in a fresh tree (node dev/NAME, no links) and expects the whole
// tooltip, so a line in the wrong place, a line too many or an empty line all show.
struct DescribeCase {
  const char* id;  ///< the case's name in the test list
  const char* what;
  const char* name;
  std::function<void(FakeDeviceTree&)> build;
  Lines details;  ///< every line but the middle-click line and, on USB, the one after it
  HardwareNameLookup lookup = NoHardwareNames;  ///< the hardware database the case sees
};

void PrintTo(const DescribeCase& c, std::ostream* out) { *out << c.what; }

class DescribePortCases : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribePortCases, GivesTheWholeTooltip) {
  const DescribeCase& c = GetParam();
  FakeDeviceTree tree;
  c.build(tree);
  tree.AddNode(c.name, 0666);
  Lines expected = c.details;
  expected.push_back("middle-click copies " + tree.DevDir() + c.name);
  const std::string name = c.name;
  // Every case named like a USB port is one, but the one without a class entry.
  if ((name.starts_with("ttyUSB") || name.starts_with("ttyACM")) && !c.details.empty()) {
    expected.push_back(FixPointer(name));
  }
  EXPECT_EQ(Describe(c.name, tree, c.lookup), expected) << c.what;
}

const DescribeCase kDescribeCases[] = {
    {"FtdiSameInterface",
     "usb-serial, interface named like the product",
     "ttyUSB0",
     [](FakeDeviceTree& t) { t.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", kFtdi); },
     {"FT232R USB UART", "FTDI, 0403:6001, serial A50285BI", "driver ftdi_sio, USB 1-4:1.0"}},
    {"FtdiOwnInterface",
     "usb-serial, interface with its own name",
     "ttyUSB1",
     [](FakeDeviceTree& t) {
       UsbStrings s{"Dual RS232-HS", "FTDI", "FT4ZX1", "0403", "6010", "Port B"};
       t.AddUsbSerial("ttyUSB1", "3-1.2", "ftdi_sio", s);
     },
     {"Dual RS232-HS — Port B", "FTDI, 0403:6010, serial FT4ZX1",
      "driver ftdi_sio, USB 3-1.2:1.0"}},
    {"CdcAcm",
     "cdc_acm: the TTY hangs off the interface",
     "ttyACM0",
     [](FakeDeviceTree& t) {
       t.AddCdcAcm(
           "ttyACM0", "1-2",
           {"Arduino Uno", "Arduino (www.arduino.cc)", "7563331", "2341", "0043", std::nullopt});
     },
     {"Arduino Uno", "Arduino (www.arduino.cc), 2341:0043, serial 7563331",
      "driver cdc_acm, USB 1-2:1.0"}},
    {"NoStrings",
     "usb-serial without any strings: the driver names it",
     "ttyUSB2",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB2", "1-1", "ch341",
                      {std::nullopt, std::nullopt, std::nullopt, "1a86", "7523", std::nullopt});
     },
     {"ch341", "1a86:7523", "driver ch341, USB 1-1:1.0"}},
    {"InterfaceOnlyBlanks",
     "only the interface string, one ID, blank strings",
     "ttyUSB3",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB3", "2-1", "cp210x",
                      {"   ", "\t", "", "10c4", std::nullopt, "CP2102"});
     },
     {"CP2102", "driver cp210x, USB 2-1:1.0"}},
    {"OddBytes",
     "odd bytes pass through raw; a second line and a NUL cut the value",
     "ttyUSB4",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB4", "1-3", "pl2303",
                      {"Caf\xE9 <b>&amp;\x1B", std::string("Prolific\0junk", 13), "12\n34", "67b",
                       "2303", std::nullopt});
     },
     {"Caf\xE9 <b>&amp;\x1B", "Prolific, 067b:2303, serial 12", "driver pl2303, USB 1-3:1.0"}},
    {"BadIds",
     "IDs that are not hex are left out",
     "ttyUSB5",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB5", "1-5", "ftdi_sio",
                      {"Gadget", std::nullopt, std::nullopt, "04g3", "60011", std::nullopt});
     },
     {"Gadget", "driver ftdi_sio, USB 1-5:1.0"}},
    {"UartPnp",
     "UART found through PnP",
     "ttyS0",
     [](FakeDeviceTree& t) { t.AddUart("ttyS0", UartShape::kPnp, "4", "0x3F8", "4"); },
     {"serial", "driver serial, port 0x3F8, irq 4"}},
    {"UartSerialBase",
     "UART behind serial-base port and ctrl devices: the hardware's driver",
     "ttyS1",
     [](FakeDeviceTree& t) { t.AddUart("ttyS1", UartShape::kSerialBase, "4", "0x2F8", "3"); },
     {"serial8250", "driver serial8250, port 0x2F8, irq 3"}},
    {"UartMmio",
     "memory-mapped platform UART",
     "ttyAMA0",
     [](FakeDeviceTree& t) { t.AddUart("ttyAMA0", UartShape::kMmio, "3", "0x00000000", "29"); },
     {"uart-pl011", "driver uart-pl011, memory 0xFE201000, irq 29"}},
    {"DatabaseNamesASilentCh340",
     "no product, no manufacturer: both from the database, marked",
     "ttyUSB2",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB2", "1-1", "ch341",
                      {std::nullopt, std::nullopt, std::nullopt, "1a86", "7523", std::nullopt});
     },
     {std::string("CH340 serial converter") + kFromDb,
      std::string("QinHeng Electronics") + kFromDb + ", 1a86:7523", "driver ch341, USB 1-1:1.0"},
     SmallDatabase},
    {"DatabaseReplacesGenericStrings",
     "generic product and maker, any letter case, with the serial number kept",
     "ttyUSB2",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB2", "1-1", "ch341",
                      {"usb2.0-SERIAL", "  USB Serial", "5A1B", "1A86", "7523", "USB2.0-Serial"});
     },
     {std::string("CH340 serial converter") + kFromDb,
      std::string("QinHeng Electronics") + kFromDb + ", 1a86:7523, serial 5A1B",
      "driver ch341, USB 1-1:1.0"},
     SmallDatabase},
    {"DatabaseFillsOnlyTheMissingMaker",
     "a product of its own stays; only the missing maker comes from the database",
     "ttyACM0",
     [](FakeDeviceTree& t) {
       t.AddCdcAcm("ttyACM0", "1-2",
                   {"Arduino Uno", std::nullopt, "7563331", "2341", "0043", std::nullopt});
     },
     {"Arduino Uno", std::string("Arduino SA") + kFromDb + ", 2341:0043, serial 7563331",
      "driver cdc_acm, USB 1-2:1.0"},
     SmallDatabase},
    {"DatabaseWithoutModelKeepsGenericProduct",
     "the database knows the vendor only: the generic product stays as the device says it",
     "ttyUSB4",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB4", "1-3", "pl2303",
                      {"USB-Serial Controller", "Prolific Technology Inc.", std::nullopt, "067b",
                       "23a3", std::nullopt});
     },
     {"USB-Serial Controller", "Prolific Technology Inc., 067b:23a3", "driver pl2303, USB 1-3:1.0"},
     SmallDatabase},
    {"DatabaseModelWithOwnInterface",
     "a database model beside an interface that names itself",
     "ttyUSB2",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial("ttyUSB2", "1-1", "ch341",
                      {std::nullopt, "wch.cn", std::nullopt, "1a86", "7523", "Port B"});
     },
     {std::string("CH340 serial converter") + kFromDb + " — Port B", "wch.cn, 1a86:7523",
      "driver ch341, USB 1-1:1.0"},
     SmallDatabase},
    {"DatabaseNotAskedForNamedDevice",
     "a device that names itself: the database is not asked",
     "ttyUSB0",
     [](FakeDeviceTree& t) { t.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", kFtdi); },
     {"FT232R USB UART", "FTDI, 0403:6001, serial A50285BI", "driver ftdi_sio, USB 1-4:1.0"},
     UnaskedDatabase},
    {"DatabaseNotAskedWithoutIds",
     "no IDs to look up: the database is not asked and the driver names the port",
     "ttyUSB2",
     [](FakeDeviceTree& t) {
       t.AddUsbSerial(
           "ttyUSB2", "1-1", "ch341",
           {std::nullopt, std::nullopt, std::nullopt, "1a86", std::nullopt, std::nullopt});
     },
     {"ch341", "driver ch341, USB 1-1:1.0"},
     UnaskedDatabase},
    {"NoClassEntry",
     "no class entry at all: only the middle-click line",
     "ttyUSB9",
     [](FakeDeviceTree&) {},
     {}},
};

std::string CaseName(const ::testing::TestParamInfo<DescribeCase>& tested) {
  return tested.param.id;
}

INSTANTIATE_TEST_SUITE_P(Devices, DescribePortCases, ::testing::ValuesIn(kDescribeCases), CaseName);

// One adapter with every kind of link udev makes, and the links that must not count.
class StablePathLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", kFtdi);
    tree_.AddNode("ttyUSB0", 0666);
    tree_.AddUsbSerial("ttyUSB1", "1-5", "ftdi_sio", kFtdi);
    tree_.AddNode("ttyUSB1", 0666);
    tree_.AddNode("tty0", 0666);
  }
  std::string Dev(const std::string& path) const { return tree_.DevDir() + path; }

  FakeDeviceTree tree_;
};

TEST_F(StablePathLinks, ListsEveryLinkToThePortInItsPlace) {
  // Unsigned byte order: '_' (0x5F) before 'a', 'z' before 0xC3.
  tree_.AddById("usb-\xC3\xA9tage-if00", "../../ttyUSB0");
  tree_.AddById("usb-z-if00", "../../ttyUSB0");
  tree_.AddById("usb-FTDI_A50285BI-if00-port0", "../../ttyUSB0");
  tree_.AddById("usb-FTDI_OTHER-if00-port0", "../../ttyUSB1");  // another port
  tree_.AddById("usb-FTDI_GONE-if00-port0", "../../ttyUSB7");   // dangling
  tree_.AddByPath("pci-0000:00:14.0-usb-0:4:1.0-port0", "../../ttyUSB0");
  tree_.AddAlias("arduino", "ttyUSB0");
  tree_.AddAlias("modem", "serial/by-id/usb-z-if00");  // a chain still ends at the port
  tree_.AddAlias("console-link", "tty0");
  tree_.AddAlias("stale", "ttyUSB8");

  const Lines expected = {Dev("serial/by-id/usb-FTDI_A50285BI-if00-port0"),
                          Dev("serial/by-id/usb-z-if00"),
                          Dev("serial/by-id/usb-\xC3\xA9tage-if00"),
                          Dev("serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0"),
                          Dev("arduino"),
                          Dev("modem")};
  EXPECT_EQ(StablePaths("ttyUSB0", tree_.Roots()), expected);
  EXPECT_EQ(StablePath("ttyUSB0", tree_.Roots()), expected.front());

  const Lines tooltip = Describe("ttyUSB0", tree_);
  ASSERT_GE(tooltip.size(), expected.size() + 2);
  const Lines tail(tooltip.end() - static_cast<std::ptrdiff_t>(expected.size()) - 2,
                   tooltip.end() - 2);
  EXPECT_EQ(tail, expected);
  // The copied link stands in full above, so its line only names its kind.
  EXPECT_EQ(tooltip.end()[-2], "middle-click copies the by-id link");
  EXPECT_EQ(tooltip.back(), FixPointer("ttyUSB0"));
  // The adapter has a serial number: its by-id name is its own.
  EXPECT_EQ(std::count(tooltip.begin(), tooltip.end(), kSharedNotice), 0);

  EXPECT_EQ(StablePaths("ttyUSB1", tree_.Roots()),
            Lines{Dev("serial/by-id/usb-FTDI_OTHER-if00-port0")});
}

TEST_F(StablePathLinks, MiddleClickFallsBackToByPathThenToTheNode) {
  tree_.AddById("usb-FTDI_OTHER-if00-port0", "../../ttyUSB1");
  tree_.AddByPath("pci-0000:00:14.0-usb-0:4:1.0-port0", "../../ttyUSB0");
  tree_.AddByPath("pci-0000:00:14.0-usb-0:10:1.0-port0", "../../ttyUSB0");
  tree_.AddAlias("arduino", "ttyUSB0");
  EXPECT_EQ(StablePath("ttyUSB0", tree_.Roots()),
            Dev("serial/by-path/pci-0000:00:14.0-usb-0:10:1.0-port0"));
  EXPECT_EQ(Describe("ttyUSB0", tree_).end()[-2], "middle-click copies the by-path link");
  // An alias is listed but never copied.
  tree_.AddAlias("usbserial", "ttyUSB1");
  EXPECT_EQ(StablePath("ttyUSB1", tree_.Roots()), Dev("serial/by-id/usb-FTDI_OTHER-if00-port0"));
  EXPECT_EQ(StablePath("tty0", tree_.Roots()), Dev("tty0"));
  EXPECT_EQ(StablePaths("tty0", tree_.Roots()), Lines{});
  // A node that is not a link is named by its path; an alias does not change that.
  tree_.AddAlias("console", "tty0");
  EXPECT_EQ(Describe("tty0", tree_).back(), "middle-click copies " + Dev("tty0"));
}

// Adapters without a serial number share their by-id name with every adapter of the model, so
// the by-path link is the one copied; the tooltip says why, right below the by-id links.
struct SharedByIdCase {
  const char* what;
  std::optional<std::string> serial;
  bool byPath;         ///< a by-path link exists
  bool cdcAcm;         ///< the TTY hangs off the interface, not a usb-serial port device
  const char* copied;  ///< the link copied, below dev/
  bool shared;         ///< the tooltip says the by-id name is shared
};

class SharedByIdNames : public ::testing::TestWithParam<SharedByIdCase> {};

TEST_P(SharedByIdNames, CopyAndTooltipAgree) {
  const SharedByIdCase& c = GetParam();
  FakeDeviceTree tree;
  UsbStrings strings = kFtdi;
  strings.serial = c.serial;
  if (c.cdcAcm) {
    tree.AddCdcAcm("ttyUSB0", "1-4", strings);
  } else {
    tree.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", strings);
  }
  tree.AddNode("ttyUSB0", 0666);
  const std::string byId = "serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0";
  const std::string byPath = "serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0";
  tree.AddById(byId.substr(13), "../../ttyUSB0");
  if (c.byPath) tree.AddByPath(byPath.substr(15), "../../ttyUSB0");
  tree.AddAlias("board", "ttyUSB0");

  const std::string copied = tree.DevDir() + c.copied;
  EXPECT_EQ(StablePath("ttyUSB0", tree.Roots()), copied) << c.what;
  Lines expected = {tree.DevDir() + byId};
  if (c.shared) expected.push_back(kSharedNotice);
  if (c.byPath) expected.push_back(tree.DevDir() + byPath);
  expected.push_back(tree.DevDir() + "board");
  // The copied link stands in full above, so the last line only names its kind.
  expected.push_back(
      std::string("middle-click copies ") +
      (std::string(c.copied).starts_with("serial/by-id/") ? "the by-id link" : "the by-path link"));
  expected.push_back(FixPointer("ttyUSB0"));
  const Lines tooltip = Describe("ttyUSB0", tree, NoHardwareNames);
  ASSERT_GE(tooltip.size(), expected.size());
  EXPECT_EQ(Lines(tooltip.end() - static_cast<std::ptrdiff_t>(expected.size()), tooltip.end()),
            expected)
      << c.what;
}

const SharedByIdCase kSharedByIdCases[] = {
    {"serial number: by-id is its own and copied", "A50285BI", true, false,
     "serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0", false},
    {"no serial number: by-path copied", std::nullopt, true, false,
     "serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0", true},
    {"a blank serial number counts as none", "  ", true, false,
     "serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0", true},
    {"no serial number, cdc_acm: by-path copied", std::nullopt, true, true,
     "serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0", true},
    {"no serial number and no by-path: the shared by-id still beats the node", std::nullopt, false,
     false, "serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0", true},
};

INSTANTIATE_TEST_SUITE_P(Adapters, SharedByIdNames, ::testing::ValuesIn(kSharedByIdCases));

TEST(SharedByIdNames, OnlyUsbDevicesCanShareOne) {
  FakeDeviceTree tree;
  tree.AddUart("ttyS0", UartShape::kPnp, "4", "0x3F8", "4");
  tree.AddNode("ttyS0", 0666);
  tree.AddById("pnp-serial", "../../ttyS0");
  tree.AddByPath("pnp-0:01", "../../ttyS0");
  EXPECT_EQ(ByIdNamesOf("ttyS0", tree.Roots()), ByIdNames::kOwn);
  EXPECT_EQ(StablePath("ttyS0", tree.Roots()), tree.DevDir() + "serial/by-id/pnp-serial");
  const Lines tooltip = Describe("ttyS0", tree, NoHardwareNames);
  EXPECT_EQ(std::count(tooltip.begin(), tooltip.end(), kSharedNotice), 0);
}

TEST(StablePath, WithoutSerialFoldersOrNodeIsTheNodePath) {
  FakeDeviceTree tree;
  tree.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", kFtdi);
  tree.AddNode("ttyUSB0", 0666);
  EXPECT_EQ(StablePath("ttyUSB0", tree.Roots()), tree.DevDir() + "ttyUSB0");
  // A link to a node that is gone resolves to nothing, like the missing node itself.
  tree.AddById("usb-x", "../../ttyUSB3");
  EXPECT_EQ(StablePath("ttyUSB3", tree.Roots()), tree.DevDir() + "ttyUSB3");
  EXPECT_EQ(StablePaths("ttyUSB3", tree.Roots()), Lines{});
  // Names that are no single entry never walk out of the device directory.
  EXPECT_EQ(StablePaths("..", tree.Roots()), Lines{});
  EXPECT_EQ(Describe("../dev/ttyUSB0", tree).size(), 1u);
}

TEST(PortDetails, LeavesNoDescriptorOpen) {
  FakeDeviceTree tree;
  tree.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", kFtdi);
  tree.AddNode("ttyUSB0", 0666);
  tree.AddById("usb-a", "../../ttyUSB0");
  tree.AddAlias("arduino", "ttyUSB0");
  const int before = OpenDescriptorCount();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Describe("ttyUSB0", tree, NoHardwareNames).size(), 7u);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// The kernel's own tree, where there is a UART: the shape the fake tree copies must be the one
// this kernel shows, serial-base layers included.
TEST(PortDetailsOnThisMachine, NameTheUartsHardwareDriver) {
  const std::string device = std::string(kTtyClassRoot) + "ttyS0/device";
  if (::access(device.c_str(), F_OK) != 0) GTEST_SKIP() << "this machine has no ttyS0";
  const Lines lines = Describe("ttyS0", FactContext{});
  const auto driverLine = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("driver ");
  });
  ASSERT_NE(driverLine, lines.end());
  const std::string driver = driverLine->substr(7, driverLine->find(',') - 7);
  EXPECT_NE(driver, "port");
  EXPECT_NE(driver, "ctrl");
  EXPECT_EQ(lines.front(), driver);
  EXPECT_NE(driverLine->find(", irq "), std::string::npos) << *driverLine;
  const std::string copied = StablePath("ttyS0");
  const std::string named = copied.starts_with("/dev/serial/by-id/")     ? "the by-id link"
                            : copied.starts_with("/dev/serial/by-path/") ? "the by-path link"
                                                                         : copied;
  EXPECT_EQ(lines.back(), "middle-click copies " + named);
}

}  // namespace
}  // namespace plovik
