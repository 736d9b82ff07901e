#include "words/portless_usb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;
using Lines = std::vector<std::string>;

class PortlessUsb : public ::testing::Test {
 protected:
  Lines Explain(HardwareNameLookup lookup = NoHardwareNames) {
    FactContext context = bus_.Facts();
    context.lookup = lookup;
    ProcessTable processes(context.proc);
    return ExplainPortlessUsbDevices(context, processes);
  }

  FakeDeviceTree tree_;
  FakeUsbBus bus_{tree_};
};

TEST_F(PortlessUsb, EachShapeOfASerialDeviceWithoutItsDriverHasALine) {
  // An ACM board whose control and data interfaces nobody serves.
  bus_.AddDevice("1-2", "2341", "0043", "Arduino Uno");
  bus_.AddInterface("1-2", 0, "02", "02", std::nullopt);
  bus_.AddInterface("1-2", 1, "0a", "00", std::nullopt);
  // An FTDI chip that a program drives through usbfs.
  bus_.AddDevice("1-3", "0403", "6001", "FT232R USB UART");
  bus_.AddInterface("1-3", 0, "ff", "ff", std::string("usbfs"));
  // An FTDI chip whose product id was erased: no driver knows it.
  bus_.AddDevice("1-4", "0403", "0000", "FT232R USB UART");
  bus_.AddInterface("1-4", 0, "ff", "ff", std::nullopt);
  // A CP2102 without a driver, and no product string.
  bus_.AddDevice("1-5", "10c4", "ea60", std::nullopt);
  bus_.AddInterface("1-5", 0, "ff", "00", std::nullopt);
  const Lines expected = {
      "USB 1-2:1.0, 1-2:1.1 (Arduino Uno, 2341:0043) has no port: no driver (cdc_acm serves "
      "such devices)",
      "USB 1-3:1.0 (FT232R USB UART, 0403:6001) has no port: a program drives it directly "
      "(usbfs)",
      "USB 1-4:1.0 (FT232R USB UART, 0403:0000) has no port: no driver: its product id was "
      "erased; sudo modprobe ftdi_sio, then echo 0403 0000 | sudo tee "
      "/sys/bus/usb-serial/drivers/ftdi_sio/new_id",
      "USB 1-5:1.0 (10c4:ea60) has no port: no driver (cp210x serves such devices)",
  };
  EXPECT_EQ(Explain(), expected);
}

TEST_F(PortlessUsb, AClaimThroughUsbfsNamesBrlttyWhenItRuns) {
  bus_.AddDevice("3-1", "1a86", "7523", "USB Serial");
  bus_.AddInterface("3-1", 0, "ff", "01", std::string("usbfs"));
  bus_.AddProcess(1, "init");
  bus_.AddProcess(812, "brltty");
  EXPECT_EQ(Explain(), Lines{"USB 3-1:1.0 (USB Serial, 1a86:7523) has no port: claimed by brltty "
                             "(pid 812) \u2014 it drives braille displays; without one: sudo apt "
                             "remove brltty"});
}

TEST_F(PortlessUsb, ServedAndUnrelatedDevicesAreLeftOut) {
  // A CP2102 bound to its driver (its port is listed elsewhere).
  bus_.AddDevice("1-1", "10c4", "ea60", "CP2102 USB to UART Bridge Controller");
  bus_.AddInterface("1-1", 0, "ff", "00", std::string("cp210x"));
  // An ACM modem served by cdc_acm.
  bus_.AddDevice("1-2", "1546", "01a8", "u-blox GNSS receiver");
  bus_.AddInterface("1-2", 0, "02", "02", std::string("cdc_acm"));
  bus_.AddInterface("1-2", 1, "0a", "00", std::string("cdc_acm"));
  // A keyboard with no driver, and one held through usbfs: HID, not serial.
  bus_.AddDevice("1-3", "046d", "c31c", "USB Keyboard");
  bus_.AddInterface("1-3", 0, "03", "01", std::nullopt);
  bus_.AddDevice("1-6", "046d", "c077", "USB Optical Mouse");
  bus_.AddInterface("1-6", 0, "03", "01", std::string("usbfs"));
  // A network device with CDC interfaces (Ethernet control, data) and no driver.
  bus_.AddDevice("1-4", "0bda", "8153", "USB 10/100/1000 LAN");
  bus_.AddInterface("1-4", 0, "02", "06", std::nullopt);
  bus_.AddInterface("1-4", 1, "0a", "00", std::nullopt);
  // A Silicon Labs HID bridge: the maker's, but not a vendor-class interface.
  bus_.AddDevice("1-5", "10c4", "ea80", "CP2110 HID USB-to-UART Bridge");
  bus_.AddInterface("1-5", 0, "03", "00", std::nullopt);
  EXPECT_EQ(Explain(), Lines{});
}

TEST(PortlessUsbWithoutABus, GivesNoLines) {
  FakeDeviceTree tree;
  FactContext context = tree.Facts();
  context.usbDevices = tree.Base() + "missing/";
  ProcessTable processes(context.proc);
  EXPECT_EQ(ExplainPortlessUsbDevices(context, processes), Lines{});
}

// A database that knows a CH340 and an FT232R, by their ids only.
HardwareNames TwoChips(uint16_t vendor, uint16_t product) {
  if (vendor == 0x1a86 && product == 0x7523)
    return {"QinHeng Electronics", "CH340 serial converter"};
  if (vendor == 0x0403 && product == 0x6001) return {"FTDI", "FT232 Serial (UART) IC"};
  return {};
}

TEST_F(PortlessUsb, TheDatabaseNamesWhatTheDeviceDoesNot) {
  // A generic product string gives way; a missing one is filled in; one that names the
  // product stays; an unknown device keeps what it has.
  bus_.AddDevice("1-2", "1a86", "7523", "USB Serial");
  bus_.AddInterface("1-2", 0, "ff", "01", std::nullopt);
  bus_.AddDevice("1-3", "1a86", "7523", std::nullopt);
  bus_.AddInterface("1-3", 0, "ff", "01", std::nullopt);
  bus_.AddDevice("1-4", "0403", "6001", "FT232R USB UART");
  bus_.AddInterface("1-4", 0, "ff", "ff", std::nullopt);
  bus_.AddDevice("1-5", "10c4", "ea60", "USB Serial");
  bus_.AddInterface("1-5", 0, "ff", "00", std::nullopt);
  const Lines expected = {
      "USB 1-2:1.0 (CH340 serial converter (from the hardware database), 1a86:7523) has no "
      "port: no driver (ch341 serves such devices)",
      "USB 1-3:1.0 (CH340 serial converter (from the hardware database), 1a86:7523) has no "
      "port: no driver (ch341 serves such devices)",
      "USB 1-4:1.0 (FT232R USB UART, 0403:6001) has no port: no driver (ftdi_sio serves such "
      "devices)",
      "USB 1-5:1.0 (USB Serial, 10c4:ea60) has no port: no driver (cp210x serves such devices)",
  };
  EXPECT_EQ(Explain(TwoChips), expected);
}

}  // namespace
}  // namespace plovik
