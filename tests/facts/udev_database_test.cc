/*
 * Tests reading udev's runtime database. TtyDeviceNumber takes a TTY's major:minor from its sysfs
 * dev file. UdevProperty looks up an E: property in the file named "c" plus that number under a
 * data folder. HasSeveralTtyInterfaces counts the interfaces of a USB device directory that have a
 * TTY below them.
 */
#include "facts/udev_database.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "facts/usb_channels.h"
#include "support/fake_device_tree.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeTtyTree;
using testing::UsbStrings;

TEST(UdevDatabase, ReadsAPropertyOfTheTtysDeviceNumber) {
  FakeDeviceTree tree;
  tree.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", UsbStrings{});
  // TtyDeviceNumber gets "188:0" from this file, with the trailing newline dropped.
  FakeTtyTree::WriteFile(tree.Tty().ClassDir() + "ttyUSB0/dev", 0444, "188:0\n");
  const std::string data = tree.Base() + "udev/";
  FakeTtyTree::MakeDir(data);
  // ID_PATH_TAG and ID_PATH_X share the ID_PATH prefix, so a lookup must match the whole key up to
  // '='. The I:, G: lines are not properties.
  FakeTtyTree::WriteFile(data + "c188:0", 0644,
                         "I:1234\nE:ID_PATH_TAG=pci-0000_00_14_0-usb-0_4_1_0\n"
                         "E:ID_PATH=pci-0000:00:14.0-usb-0:4:1.0\nE:ID_PATH_X=no\nG:systemd\n");
  FakeTtyTree::WriteFile(data + "c188:1", 0644, "E:ID_VENDOR=FTDI");

  const std::optional<std::string> number = TtyDeviceNumber("ttyUSB0", tree.Roots());
  ASSERT_EQ(number, "188:0");
  EXPECT_EQ(UdevProperty(data, *number, "ID_PATH"), "pci-0000:00:14.0-usb-0:4:1.0");
  EXPECT_EQ(UdevProperty(data, "188:1", "ID_VENDOR"), "FTDI");  // the last line, unended
  EXPECT_EQ(UdevProperty(data, "188:1", "ID_PATH"), std::nullopt);
  EXPECT_EQ(UdevProperty(data, "188:2", "ID_PATH"), std::nullopt);  // udev keeps no file
  // A number that holds a path must not reach a file outside the data folder.
  EXPECT_EQ(UdevProperty(data, "../c188:0", "ID_PATH"), std::nullopt);
  // ttyUSB1 has no sysfs entry, so it has no number.
  EXPECT_EQ(TtyDeviceNumber("ttyUSB1", tree.Roots()), std::nullopt);
}

// A two-channel chip has a TTY below each of its interfaces; a single adapter below one.
TEST(UsbChannels, CountsTheInterfacesWithATtyBelowThem) {
  FakeDeviceTree tree;
  tree.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", UsbStrings{});
  const std::string device = tree.Base() + "devices/pci0000:00/0000:00:14.0/usb1/1-4";
  // One interface with a TTY is not several.
  EXPECT_FALSE(HasSeveralTtyInterfaces(device));
  FakeTtyTree::MakeDir(device + "/1-4:1.1");
  EXPECT_FALSE(HasSeveralTtyInterfaces(device)) << "an interface without a TTY";
  FakeTtyTree::MakeDir(device + "/1-4:1.1/ttyUSB1");
  EXPECT_TRUE(HasSeveralTtyInterfaces(device));
  EXPECT_FALSE(HasSeveralTtyInterfaces(tree.Base() + "nowhere"));
}

}  // namespace
}  // namespace plovik
