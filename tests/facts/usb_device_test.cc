/*
 * Tests parsing of USB ids and decimal numbers, and reading a USB device and its interface from
 * sysfs folders into optional fields. Anything absent or malformed reads as nullopt rather than
 * failing. UsbRead::kKind limits the reading to the fields that tell whether a device is a serial
 * device.
 */
#include "facts/usb_device.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "facts/sysfs_attributes.h"
#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeUsbBus;

TEST(UsbIds, AreOneToFourHexDigitsAndNothingElse) {
  const struct {
    const char* text;
    std::optional<unsigned> value;
  } cases[] = {
      {"1a86", 0x1a86}, {"1A86", 0x1a86}, {"0403", 0x0403}, {"7", 0x7},     {"ffff", 0xffff},
      {"", {}},         {"12345", {}},    {"zz", {}},       {"1a8g", {}},   {"-1", {}},
      {"+1a", {}},      {"0x12", {}},     {" 1a", {}},      {"1a86\n", {}},
  };
  // An id is one to four hex digits in either case, with no prefix, sign, space or newline around
  // them; the text must be used up entirely.
  for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text, 4), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ParseHex("ff", 2), 0xffu);
  // The limit is on the digit count, so three digits fail against a limit of two.
  EXPECT_EQ(ParseHex("100", 2), std::nullopt);
  EXPECT_EQ(ParseDecimal("007"), 7u);
  EXPECT_EQ(ParseDecimal("7a"), std::nullopt);
  // Eleven digits are too large to hold and are refused rather than wrapped.
  EXPECT_EQ(ParseDecimal("99999999999"), std::nullopt);
}

TEST(UsbDevice, IsReadOnceIntoNumbersAndStrings) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  // The ids are written in upper case and still read as 0x1a86 and 0x7523; no manufacturer or
  // serial file is made.
  bus.AddDevice("1-4", "1A86", "7523", "USB Serial", 9);
  // This supplies the bus number 3 and device number 9.
  bus.AddUsbNode("1-4", 3, 9);
  bus.AddInterface("1-4", 0, "ff", "01", std::string("ch341"));
  const UsbDeviceFacts device = ReadUsbDevice(bus.DeviceDir("1-4"));
  EXPECT_EQ(device.vendorId, 0x1a86);
  EXPECT_EQ(device.productId, 0x7523);
  EXPECT_EQ(device.product, "USB Serial");
  EXPECT_EQ(device.manufacturer, std::nullopt);
  EXPECT_EQ(device.serial, std::nullopt);
  EXPECT_EQ(device.busnum, 3u);
  EXPECT_EQ(device.devnum, 9u);

  const UsbInterfaceFacts interface = ReadUsbInterface(bus.InterfaceDir("1-4"));
  // The location is the interface folder's name: device 1-4, configuration 1, interface 0.
  EXPECT_EQ(interface.location, "1-4:1.0");
  EXPECT_EQ(interface.klass, 0xff);
  EXPECT_EQ(interface.subclass, 0x01);
  EXPECT_EQ(interface.driver, "ch341");
  // No interface number is written, so none is read.
  EXPECT_EQ(interface.number, std::nullopt);

  // What a scan of the bus reads of every device: only what tells a serial device.
  const UsbDeviceFacts kind = ReadUsbDevice(bus.DeviceDir("1-4"), UsbRead::kKind);
  EXPECT_EQ(kind.vendorId, 0x1a86);
  EXPECT_EQ(kind.productId, 0x7523);
  // A kKind read fills only the ids, leaving product and numbers empty.
  EXPECT_FALSE(kind.product || kind.devnum || kind.busnum);
  EXPECT_EQ(ReadUsbInterface(bus.InterfaceDir("1-4"), UsbRead::kKind).driver, "ch341");
}

TEST(UsbDevice, IdsInAnyOtherFormAreAbsent) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  // Both ids are malformed ("zz" is not hex and "12345" has five digits), so both read as absent.
  bus.AddDevice("1-4", "zz", "12345", std::nullopt);
  const UsbDeviceFacts device = ReadUsbDevice(bus.DeviceDir("1-4"));
  EXPECT_EQ(device.vendorId, std::nullopt);
  EXPECT_EQ(device.productId, std::nullopt);
  EXPECT_EQ(device.product, std::nullopt);
  // A directory that is no device at all reads as nothing, without throwing.
  const UsbDeviceFacts none = ReadUsbDevice(tree.Base() + "missing");
  EXPECT_FALSE(none.vendorId || none.product || none.devnum);
}

}  // namespace
}  // namespace plovik
