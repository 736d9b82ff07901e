/*
 * Checks how a serial port's departure is explained. ReadPortIdentity records the port's USB
 * interface, device, ids and device number while it is present. JudgeDeparture later compares that
 * record with the fake bus as it is now and gives a one-line cause, or an empty string when
 * nothing can be told. Ch340Adapter builds one adapter with its identity, and each table case
 * changes the bus and names the teardown state before judging. Ports not on USB, and names without
 * a class entry, get no interface.
 */
#include "ports/departure_cause.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ports/fake_usb_bus.h"
#include "ports/port_identity.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::UartShape;
using testing::UsbStrings;

// The vendor id is given in upper case; the identity test expects it read back as "1a86".
const UsbStrings kCh340{"USB Serial", std::nullopt, std::nullopt, "1A86", "7523", std::nullopt};

// A CH340 adapter on ttyUSB0 at 1-4, its identity read while it is there.
struct Ch340Adapter {
  Ch340Adapter() {
    tree.AddUsbSerial("ttyUSB0", "1-4", "ch341", kCh340);
    tree.AddNode("ttyUSB0", 0666);
    bus.SetDevnum("1-4", 7);
    // Read before any case changes the bus, so the identity holds what was there while the port
    // existed.
    identity = ReadPortIdentity("ttyUSB0", tree.Roots());
  }
  std::string Judge(Teardown teardown) { return JudgeDeparture(identity, teardown, bus.Roots()); }

  FakeDeviceTree tree;
  // Declared after tree, so tree is already built when bus is constructed from it.
  FakeUsbBus bus{tree};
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
  // The device number set by SetDevnum comes back as text. The re-plug case below adds a device
  // numbered 8 at the same place, and that change is judged as unplugged.
  EXPECT_EQ(identity.devnum, "7");
}

struct CauseCase {
  const char* what;
  std::function<void(FakeUsbBus&)> act;
  Teardown teardown;
  const char* expected;
};

TEST(Departure, IsJudgedFromTheInterfaceAsItIsNow) {
  const CauseCase cases[] = {
      {"the device went", [](FakeUsbBus& b) { b.Unplug("1-4"); }, Teardown::kMayBeUnderway,
       "unplugged"},
      {"another plug of a device at the same place",
       [](FakeUsbBus& b) {
         b.Unplug("1-4");
         b.AddDevice("1-4", "1a86", "7523", "USB Serial", 8);
         b.AddInterface("1-4", 0, "ff", "01", std::string("ch341"));
       },
       Teardown::kOver, "unplugged"},
      {"a claim through usbfs, no brltty running",
       [](FakeUsbBus& b) {
         b.AddProcess(1, "init");
         b.AddProcess(300, "brltty-helper");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kMayBeUnderway, "taken: a program drives USB 1-4:1.0 directly (usbfs)"},
      {"a claim through usbfs while brltty runs (the lowest pid is named)",
       [](FakeUsbBus& b) {
         // Two brltty processes are added with the higher pid first; the expected text names 812,
         // the lowest, whatever the order of adding.
         b.AddProcess(1, "init");
         b.AddProcess(2812, "brltty");
         b.AddProcess(812, "brltty");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver,
       "taken by brltty (pid 812) \u2014 it drives braille displays; without one: sudo apt "
       "remove brltty"},
      {"the driver let go of it", [](FakeUsbBus& b) { b.LetGo("1-4", "ttyUSB0"); }, Teardown::kOver,
       "let go: USB 1-4:1.0 has no driver now"},
      {"no driver yet while an unplug may still be tearing it down",
       [](FakeUsbBus& b) { b.LetGo("1-4", "ttyUSB0"); }, Teardown::kMayBeUnderway, ""},
      {"bound to another driver", [](FakeUsbBus& b) { b.Bind("1-4", 0, "option"); },
       Teardown::kOver, "USB 1-4:1.0 is bound to option now"},
      {"the interface went, the device stayed", [](FakeUsbBus& b) { b.DropInterface("1-4"); },
       Teardown::kOver, "USB 1-4:1.0 went away, its device stayed"},
  };
  // Each case gets a fresh adapter, so no change carries over. A missing driver under
  // kMayBeUnderway gives "" because an unplug may still be tearing the port down, while under
  // kOver it is reported as let go.
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ch340Adapter adapter;
    c.act(adapter.bus);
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

}  // namespace
}  // namespace plovik
