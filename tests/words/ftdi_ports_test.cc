/*
 * Checks the driver line of FTDI tooltips: a multi-channel chip bound to ftdi_sio names its
 * channel letter, and an ftdi_sio port's latency_timer attribute is shown in milliseconds when it
 * reads as a number. Each test builds a FakeDeviceTree, adds the port's node, and reads the
 * tooltip through Describe, which hands DescribePort a context taken from the tree and a
 * ProcessTable over that context's proc root.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_device_tree.h"
#include "words/port_details.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::UsbStrings;
using Lines = std::vector<std::string>;

// Tooltip lines of `name`, with the lookup replaced by NoHardwareNames, as every expectation below
// uses the device's own strings.
Lines Describe(const std::string& name, const FakeDeviceTree& tree) {
  FactContext context = tree.Facts();
  context.lookup = NoHardwareNames;
  ProcessTable processes(context.proc);
  return DescribePort(name, context, processes);
}

// Strings in the order the tooltip uses them: product, manufacturer, serial, vendor ID, product
// ID, interface name.
const UsbStrings kFtdi{"FT232R USB UART", "FTDI", "A50285BI", "0403", "6001", "FT232R USB UART"};

// An FT4232H: one USB device of four interfaces, a port on each, its driver's latency timer
// on each port device (one of them set to 1 ms, as udev rules for fast traffic set it).
TEST(FtdiPorts, EachChannelSaysItsLetterAndLatency) {
  const UsbStrings quad{"Quad RS232-HS", "FTDI", "FT4A1B2C", "0403", "6011", "Quad RS232-HS"};
  FakeDeviceTree tree;
  for (int channel = 0; channel < 4; ++channel) {
    const std::string name = "ttyUSB" + std::to_string(channel);
    // The last two arguments are the channel index and the interface count; channel N sits on
    // interface 1.N, so channel 2 gives "1-4:1.2, channel C".
    tree.AddUsbSerialChannel(name, "1-4", "ftdi_sio", quad, channel, 4);
    // Only channel C gets a 1 ms timer, so a line that read another channel's attribute would show
    // it.
    tree.AddPortAttribute(name, "latency_timer", channel == 2 ? "1" : "16");
    tree.AddNode(name, 0666);
  }
  const Lines driverLines[] = {
      {"driver ftdi_sio, USB 1-4:1.0, channel A, latency timer 16 ms"},
      {"driver ftdi_sio, USB 1-4:1.1, channel B, latency timer 16 ms"},
      {"driver ftdi_sio, USB 1-4:1.2, channel C, latency timer 1 ms"},
      {"driver ftdi_sio, USB 1-4:1.3, channel D, latency timer 16 ms"},
  };
  for (int channel = 0; channel < 4; ++channel) {
    const std::string name = "ttyUSB" + std::to_string(channel);
    const Lines tooltip = Describe(name, tree);
    // Five lines: product, maker line, driver line, then the middle-click line and the fixed-name
    // pointer that a USB port's tooltip ends with.
    ASSERT_EQ(tooltip.size(), 5u) << name;
    EXPECT_EQ(tooltip[0], "Quad RS232-HS") << name;
    EXPECT_EQ(tooltip[1], "FTDI, 0403:6011, serial FT4A1B2C") << name;
    EXPECT_EQ(Lines{tooltip[2]}, driverLines[channel]) << name;
  }
}

// A channel is named only for ftdi_sio with an interface count above one, and a latency value that
// is no number drops just that clause.
TEST(FtdiPorts, OnlyAMultiChannelChipOfTheFtdiDriverSaysAChannel) {
  const UsbStrings dual{"CP2105 Dual USB to UART Bridge Controller",
                        "Silicon Labs",
                        "0077",
                        "10c4",
                        "ea70",
                        std::nullopt};
  const struct {
    const char* what;
    std::function<void(FakeDeviceTree&)> build;
    std::string driverLine;
  } cases[] = {
      {"one channel, latency timer",
       [](FakeDeviceTree& t) {
         t.AddUsbSerialChannel("ttyUSB0", "1-4", "ftdi_sio", kFtdi, 0, 1);
         t.AddPortAttribute("ttyUSB0", "latency_timer", "16");
       },
       "driver ftdi_sio, USB 1-4:1.0, latency timer 16 ms"},
      {"no interface count: as one channel",
       [](FakeDeviceTree& t) {
         t.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", kFtdi);
         t.AddPortAttribute("ttyUSB0", "latency_timer", "16");
       },
       "driver ftdi_sio, USB 1-4:1.0, latency timer 16 ms"},
      {"second channel, latency timer unreadable",
       [](FakeDeviceTree& t) {
         t.AddUsbSerialChannel("ttyUSB0", "1-4", "ftdi_sio", kFtdi, 1, 2);
         t.AddPortAttribute("ttyUSB0", "latency_timer", "sixteen");
       },
       "driver ftdi_sio, USB 1-4:1.1, channel B"},
      {"another driver's dual chip",
       [&](FakeDeviceTree& t) {
         // cp210x with two interfaces and a latency_timer attribute still gets neither a channel
         // nor a latency clause.
         t.AddUsbSerialChannel("ttyUSB0", "1-4", "cp210x", dual, 1, 2);
         t.AddPortAttribute("ttyUSB0", "latency_timer", "16");
       },
       "driver cp210x, USB 1-4:1.1"},
  };
  for (const auto& c : cases) {
    FakeDeviceTree tree;
    c.build(tree);
    // Each case gets a fresh tree, so one case's attributes never reach the next.
    tree.AddNode("ttyUSB0", 0666);
    const Lines tooltip = Describe("ttyUSB0", tree);
    ASSERT_EQ(tooltip.size(), 5u) << c.what;
    EXPECT_EQ(tooltip[2], c.driverLine) << c.what;
  }
}

}  // namespace
}  // namespace plovik
