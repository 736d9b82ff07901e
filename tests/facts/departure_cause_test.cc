#include "facts/departure_cause.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "facts/fd_holders.h"
#include "facts/port_identity.h"
#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::UartShape;
using testing::UsbStrings;

const UsbStrings kCh340{"USB Serial", std::nullopt, std::nullopt, "1A86", "7523", std::nullopt};

// A CH340 adapter on ttyUSB0 at 1-4, its identity read while it is there.
struct Ch340Adapter {
  Ch340Adapter() {
    tree.AddUsbSerial("ttyUSB0", "1-4", "ch341", kCh340);
    tree.AddNode("ttyUSB0", 0666);
    node = bus.AddUsbNode("1-4", 1, 7);
    identity = ReadPortIdentity("ttyUSB0", tree.Roots());
  }
  std::string Judge(Teardown teardown) { return JudgeDeparture(identity, teardown, bus.Roots()); }

  FakeDeviceTree tree;
  FakeUsbBus bus{tree};
  std::string node;  ///< its usbfs node
  PortIdentity identity;
};

TEST(Departure, TheIdentityIsReadWhileThePortIsThere) {
  const Ch340Adapter adapter;
  const PortIdentity& identity = adapter.identity;
  EXPECT_EQ(identity.name, "ttyUSB0");
  EXPECT_EQ(identity.product, "USB Serial");
  EXPECT_EQ(identity.vendorId, "1a86");
  EXPECT_EQ(identity.productId, "7523");
  EXPECT_EQ(identity.interface, adapter.bus.InterfaceDir("1-4"));
  EXPECT_EQ(identity.usbDevice, adapter.bus.DeviceDir("1-4"));
  EXPECT_EQ(identity.devnum, "7");
}

struct CauseCase {
  const char* what;
  std::function<void(FakeUsbBus&, const std::string& node)> act;
  Teardown teardown;
  const char* expected;
};

TEST(Departure, IsJudgedFromTheInterfaceAsItIsNow) {
  const CauseCase cases[] = {
      {"the device went", [](FakeUsbBus& b, const std::string&) { b.Unplug("1-4"); },
       Teardown::kMayBeUnderway, "unplugged"},
      {"another plug of a device at the same place",
       [](FakeUsbBus& b, const std::string&) {
         b.Unplug("1-4");
         b.AddDevice("1-4", "1a86", "7523", "USB Serial", 8);
         b.AddInterface("1-4", 0, "ff", "01", std::string("ch341"));
       },
       Teardown::kOver, "unplugged"},
      {"a claim through usbfs, no brltty running",
       [](FakeUsbBus& b, const std::string&) {
         b.AddProcess(1, "init");
         b.AddProcess(300, "brltty-helper");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kMayBeUnderway, "taken: a program drives USB 1-4:1.0 directly (usbfs)"},
      {"a claim through usbfs while brltty runs (the lowest pid is named)",
       [](FakeUsbBus& b, const std::string&) {
         b.AddProcess(1, "init");
         b.AddProcess(2812, "brltty");
         b.AddProcess(812, "brltty");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver,
       "taken by brltty (pid 812) \u2014 it drives braille displays; without one: sudo apt "
       "remove brltty"},
      {"brltty runs and its descriptors show it holds this device",
       [](FakeUsbBus& b, const std::string& node) {
         b.AddProcess(812, "brltty");
         b.AddOpenFile(812, 3, "/dev/null");
         b.AddOpenFile(812, 7, node);
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver,
       "taken by brltty (pid 812) \u2014 it drives braille displays; without one: sudo apt "
       "remove brltty"},
      {"brltty runs but its descriptors show it holds another device",
       [](FakeUsbBus& b, const std::string& node) {
         b.AddProcess(812, "brltty");
         b.AddOpenFile(812, 3, node + "-other");
         b.AddOpenFile(812, 4, "/dev/null");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver, "taken: a program drives USB 1-4:1.0 directly (usbfs)"},
      {"the driver let go of it",
       [](FakeUsbBus& b, const std::string&) { b.LetGo("1-4", "ttyUSB0"); }, Teardown::kOver,
       "let go: USB 1-4:1.0 has no driver now"},
      {"no driver yet while an unplug may still be tearing it down",
       [](FakeUsbBus& b, const std::string&) { b.LetGo("1-4", "ttyUSB0"); },
       Teardown::kMayBeUnderway, ""},
      {"bound to another driver",
       [](FakeUsbBus& b, const std::string&) { b.Bind("1-4", 0, "option"); }, Teardown::kOver,
       "USB 1-4:1.0 is bound to option now"},
      {"the interface went, the device stayed",
       [](FakeUsbBus& b, const std::string&) { b.DropInterface("1-4"); }, Teardown::kOver,
       "USB 1-4:1.0 went away, its device stayed"},
  };
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ch340Adapter adapter;
    c.act(adapter.bus, adapter.node);
    EXPECT_EQ(adapter.Judge(c.teardown), c.expected);
  }
}

TEST(DepartureOfAPortNotOnUsb, TellsNothing) {
  FakeDeviceTree tree;
  tree.AddUart("ttyS0", UartShape::kPnp, "4", "0x3F8", "4");
  const PortIdentity uart = ReadPortIdentity("ttyS0", tree.Roots());
  EXPECT_EQ(uart.name, "ttyS0");
  EXPECT_FALSE(uart.interface);
  EXPECT_FALSE(uart.vendorId);
  EXPECT_EQ(JudgeDeparture(uart, Teardown::kOver, FakeUsbBus(tree).Roots()), "");
  // Nor does a port whose class entry is already gone, or a name that is no entry.
  for (const char* name : {"ttyUSB9", "..", "a/b"}) {
    const PortIdentity gone = ReadPortIdentity(name, tree.Roots());
    EXPECT_EQ(gone.name, name);
    EXPECT_FALSE(gone.interface) << name;
  }
}

TEST(DepartureOfACdcAcmPort, IsJudgedFromTheInterfaceItHangsOff) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  tree.AddCdcAcm("ttyACM0", "1-2", {"Uno", "Arduino", "7", "2341", "0043", std::nullopt});
  const PortIdentity uno = ReadPortIdentity("ttyACM0", tree.Roots());
  EXPECT_EQ(uno.interface, bus.InterfaceDir("1-2"));
  EXPECT_EQ(uno.vendorId, "2341");
  bus.Unbind("1-2");
  EXPECT_EQ(JudgeDeparture(uno, Teardown::kOver, bus.Roots()),
            "let go: USB 1-2:1.0 has no driver now");
}

TEST(ProcessHolds, MatchesDescriptorsByTheFileNotByTheLinkText) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  const std::string proc = bus.Roots().proc;
  bus.AddProcess(40, "brltty");
  // Another spelling of /dev/null is still /dev/null: a device node matches by its number.
  bus.AddOpenFile(40, 0, "/dev/../dev/null");
  EXPECT_EQ(ProcessHolds(40, "/dev/null", proc), Holding::kHolds);
  EXPECT_EQ(ProcessHolds(40, "/dev/zero", proc), Holding::kHoldsNot);
  // A process whose descriptors cannot be read, and a file that is not there.
  bus.AddProcess(41, "brltty");
  EXPECT_EQ(ProcessHolds(41, "/dev/null", proc), Holding::kCannotTell);
  EXPECT_EQ(ProcessHolds(40, tree.Base() + "missing", proc), Holding::kCannotTell);
}

}  // namespace
}  // namespace plovik
