/*
 * Checks that ReadPortIdentity captures a serial port's USB facts from a fake sysfs tree while the
 * port exists. It also checks that JudgeDeparture later explains the port's disappearance from the
 * bus as it is at judging time. Ch340Adapter sets up a single adapter and reads its identity; each
 * case then changes the fake bus and judges with a Teardown flag. The result carries a cause, the
 * interface location, the pid of a brltty process, and the driver now bound. Ports not on USB, and
 * names with no class entry, get an identity without an interface and an unknown cause.
 */
#include "facts/departure_cause.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "facts/port_identity.h"
#include "facts/process_table.h"
#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using testing::UartShape;
using testing::UsbStrings;

// The product and vendor IDs are written in upper-case hex and must read back as 0x1a86 and
// 0x7523.
const UsbStrings kCh340{"USB Serial", std::nullopt, std::nullopt, "1A86", "7523", std::nullopt};

// A CH340 adapter on ttyUSB0 at 1-4, its identity read while it is there.
struct Ch340Adapter {
  Ch340Adapter() {
    // The port and its node must exist before the identity is read on the last line of this
    // constructor.
    tree.AddUsbSerial("ttyUSB0", "1-4", "ch341", kCh340);
    tree.AddNode("ttyUSB0", 0666);
    // Bus number 1 and device number 7 are the values the identity must carry; the call returns
    // the usbfs node path, which some cases place in a process's open descriptors.
    node = bus.AddUsbNode("1-4", 1, 7);
    identity = ReadPortIdentity("ttyUSB0", tree.Roots());
  }
  // A new ProcessTable is built for each judgement, so it sees the processes that a case's act
  // added.
  DepartureReason Judge(Teardown teardown) {
    ProcessTable processes(bus.Facts().proc);
    return JudgeDeparture(identity, teardown, bus.Facts(), processes);
  }

  // The tree is declared before the bus because members are initialised in declaration order and
  // the bus is built on the tree.
  FakeDeviceTree tree;
  FakeUsbBus bus{tree};
  std::string node;  ///< its usbfs node
  PortIdentity identity;
};

TEST(Departure, TheIdentityIsReadWhileThePortIsThere) {
  const Ch340Adapter adapter;
  const PortIdentity& identity = adapter.identity;
  EXPECT_EQ(identity.name, "ttyUSB0");
  EXPECT_EQ(identity.usb.product, "USB Serial");
  // Upper-case hex in sysfs reads as the same number.
  EXPECT_EQ(identity.usb.vendorId, 0x1a86);
  EXPECT_EQ(identity.usb.productId, 0x7523);
  EXPECT_EQ(identity.interface, adapter.bus.InterfaceDir("1-4"));
  EXPECT_EQ(identity.usbDevice, adapter.bus.DeviceDir("1-4"));
  EXPECT_EQ(identity.usb.busnum, 1u);
  EXPECT_EQ(identity.usb.devnum, 7u);
}

struct CauseCase {
  const char* what;
  // This runs after the identity has been read and stands for what happened to the port.
  std::function<void(FakeUsbBus&, const std::string& node)> act;
  Teardown teardown;
  DepartureCause cause;
  std::optional<pid_t> brltty = std::nullopt;
  std::optional<std::string> driver = std::nullopt;
};

TEST(Departure, IsJudgedFromTheInterfaceAsItIsNow) {
  const CauseCase cases[] = {
      {"the device went", [](FakeUsbBus& b, const std::string&) { b.Unplug("1-4"); },
       Teardown::kMayBeUnderway, DepartureCause::kUnplugged},
      {"another plug of a device at the same place",
       [](FakeUsbBus& b, const std::string&) {
         // The device is replugged at the same place with device number 8 instead of the 7 in the
         // identity, so a matching driver on the interface still counts as an unplug.
         b.Unplug("1-4");
         b.AddDevice("1-4", "1a86", "7523", "USB Serial", 8);
         b.AddInterface("1-4", 0, "ff", "01", std::string("ch341"));
       },
       Teardown::kOver, DepartureCause::kUnplugged},
      {"a claim through usbfs, no brltty running",
       [](FakeUsbBus& b, const std::string&) {
         b.AddProcess(1, "init");
         // A process named brltty-helper does not count as brltty, so the claim is blamed on an
         // unnamed program.
         b.AddProcess(300, "brltty-helper");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kMayBeUnderway, DepartureCause::kTakenByProgram},
      {"a claim through usbfs while brltty runs (the lowest pid is named)",
       [](FakeUsbBus& b, const std::string&) {
         b.AddProcess(1, "init");
         // The pid 812 is expected even though it is added after 2812: among brltty processes, the
         // lowest pid is named.
         b.AddProcess(2812, "brltty");
         b.AddProcess(812, "brltty");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver, DepartureCause::kTakenByBrltty, 812},
      {"brltty runs and its descriptors show it holds this device",
       [](FakeUsbBus& b, const std::string& node) {
         b.AddProcess(812, "brltty");
         b.AddOpenFile(812, 3, "/dev/null");
         // Descriptor 7 points at this device's usbfs node.
         b.AddOpenFile(812, 7, node);
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver, DepartureCause::kTakenByBrltty, 812},
      {"brltty runs but its descriptors show it holds another device",
       [](FakeUsbBus& b, const std::string& node) {
         b.AddProcess(812, "brltty");
         // Here no descriptor points at this node, so brltty is not blamed even though it runs.
         b.AddOpenFile(812, 3, node + "-other");
         b.AddOpenFile(812, 4, "/dev/null");
         b.ClaimThroughUsbfs("1-4", "ttyUSB0");
       },
       Teardown::kOver, DepartureCause::kTakenByProgram},
      {"the driver let go of it",
       [](FakeUsbBus& b, const std::string&) { b.LetGo("1-4", "ttyUSB0"); }, Teardown::kOver,
       DepartureCause::kLetGo},
      {"no driver yet while an unplug may still be tearing it down",
       [](FakeUsbBus& b, const std::string&) { b.LetGo("1-4", "ttyUSB0"); },
       Teardown::kMayBeUnderway, DepartureCause::kUnknown},
      {"bound to another driver",
       [](FakeUsbBus& b, const std::string&) { b.Bind("1-4", 0, "option"); }, Teardown::kOver,
       DepartureCause::kRebound, std::nullopt, "option"},
      {"the interface went, the device stayed",
       [](FakeUsbBus& b, const std::string&) { b.DropInterface("1-4"); }, Teardown::kOver,
       DepartureCause::kInterfaceGone},
  };
  for (const CauseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh adapter, so one case's changes do not leak into the next.
    Ch340Adapter adapter;
    c.act(adapter.bus, adapter.node);
    const DepartureReason reason = adapter.Judge(c.teardown);
    EXPECT_EQ(reason.cause, c.cause);
    // Only an unplugged device has no interface left to name.
    EXPECT_EQ(reason.location, c.cause == DepartureCause::kUnplugged ? "" : "1-4:1.0");
    EXPECT_EQ(reason.brltty, c.brltty);
    EXPECT_EQ(reason.driver, c.driver);
  }
}

TEST(DepartureOfAPortNotOnUsb, TellsNothing) {
  FakeDeviceTree tree;
  // A PNP UART gives an identity with a name but no USB interface or vendor.
  tree.AddUart("ttyS0", UartShape::kPnp, "4", "0x3F8", "4");
  const PortIdentity uart = ReadPortIdentity("ttyS0", tree.Roots());
  EXPECT_EQ(uart.name, "ttyS0");
  EXPECT_FALSE(uart.interface);
  EXPECT_FALSE(uart.usb.vendorId);
  const FactContext context = FakeUsbBus(tree).Facts();
  ProcessTable processes(context.proc);
  EXPECT_EQ(JudgeDeparture(uart, Teardown::kOver, context, processes).cause,
            DepartureCause::kUnknown);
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
  // For this CDC ACM port, the interface is found under 1-2, and the vendor ID must read back as
  // 0x2341.
  tree.AddCdcAcm("ttyACM0", "1-2", {"Uno", "Arduino", "7", "2341", "0043", std::nullopt});
  const PortIdentity uno = ReadPortIdentity("ttyACM0", tree.Roots());
  EXPECT_EQ(uno.interface, bus.InterfaceDir("1-2"));
  EXPECT_EQ(uno.usb.vendorId, 0x2341);
  // After Unbind, the judgement is a let-go located at the interface 1-2:1.0.
  bus.Unbind("1-2");
  ProcessTable processes(bus.Facts().proc);
  const DepartureReason reason = JudgeDeparture(uno, Teardown::kOver, bus.Facts(), processes);
  EXPECT_EQ(reason.cause, DepartureCause::kLetGo);
  EXPECT_EQ(reason.location, "1-2:1.0");
}

}  // namespace
}  // namespace plovik
