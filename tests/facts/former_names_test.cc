/*
 * Tests how a port that comes back under a new name is tied to the name it had before, while some
 * process still holds the old node. CameBack builds a fake tree where ttyACM0 is recorded as
 * arriving at 1000 ms and leaving at 2000 ms, and ttyACM1 is present afterwards. Its Find reads
 * ttyACM1's identity and passes it, with the memory's recent departures and a process table over
 * the fake /proc, to FindFormerNames. Other tests cover SameUsbPort across two interfaces of one
 * device and a holder seen only in the lock table. They also cover GuessFormerNames, which needs
 * no departure memory and works from nodes the kernel shows as deleted.
 */
#include "facts/former_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "facts/fact_constants.h"
#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeTtyTree;
using testing::FakeUsbBus;
using testing::UsbStrings;

/// Where a port sits: the USB device ("1-4") and its serial number; an empty device for a
/// UART.
struct Place {
  std::string usbDevice;
  std::optional<std::string> serial;
};

// Every port gets the same product and ids, so only the serial, and the socket in Place, can tell
// two devices apart.
UsbStrings Strings(const Place& place) {
  UsbStrings strings;
  strings.product = "Pico";
  strings.serial = place.serial;
  strings.idVendor = "2e8a";
  strings.idProduct = "000a";
  return strings;
}

/// A device tree where port ttyACM0 at `before` was listed (its node a link to /dev/null)
/// and left at 2 s, and ttyACM1 at `after` (node /dev/zero) is there now; picocom (pid 4242)
/// holds /dev/null when `held`.
class CameBack {
 public:
  // The order matters: the old port's identity is read while its sysfs entry and node still exist,
  // and only then are they removed and the departure recorded.
  CameBack(const Place& before, const Place& after, bool held = true) : bus_(tree_) {
    if (before.usbDevice.empty()) {
      // An empty usbDevice makes the old port a UART, so it has no USB identity to compare with
      // ttyACM1.
      tree_.AddUart(old_, testing::UartShape::kPnp, "4", "0x3F8", "4");
    } else {
      tree_.AddCdcAcm(old_, before.usbDevice, Strings(before));
    }
    // Linking the node to /dev/null gives it the device number that a holder's descriptor or lock
    // is later compared against.
    tree_.Tty().AddNodeLink(old_, "/dev/null");
    // The arrival is at 1000 ms and the departure at 2000 ms, which is the leftAt the tests
    // expect.
    memory_.Arrived(ReadPortIdentity(old_, tree_.Roots()), 1000);
    // The device goes with its port; the new one may come back at the same socket.
    if (!before.usbDevice.empty()) bus_.Unplug(before.usbDevice);
    // Removing both the class entry and the /dev node makes the old name look gone; a later test
    // restores the node to show the opposite outcome.
    std::filesystem::remove(tree_.Tty().ClassDir() + old_);
    std::filesystem::remove(tree_.DevDir() + old_);
    memory_.Departed(old_, 2000);
    tree_.AddCdcAcm("ttyACM1", after.usbDevice, Strings(after));
    tree_.Tty().AddNodeLink("ttyACM1", "/dev/zero");
    if (held) {
      bus_.AddProcess(4242, "picocom");
      // Descriptor 3 of pid 4242 points at /dev/null, the old node's target, so picocom counts as
      // an open holder.
      bus_.AddOpenFile(4242, 3, "/dev/null");
    }
  }

  // With the default of 3000, the departure is 1000 ms old, which the first test relies on being
  // inside the memory's window.
  std::vector<FormerName> Find(int64_t now = 3000) {
    ProcessTable processes(bus_.Facts().proc);
    return FindFormerNames(ReadPortIdentity("ttyACM1", tree_.Roots()), memory_.Recent(now),
                           tree_.Roots(), processes);
  }

  FakeDeviceTree& Tree() { return tree_; }
  FakeUsbBus& Bus() { return bus_; }
  const std::string& OldName() const { return old_; }

 private:
  FakeDeviceTree tree_;
  FakeUsbBus bus_;
  TDepartureMemory memory_;
  std::string old_ = "ttyACM0";
};

// A matching serial wins whatever the socket. Without a serial on both sides, the socket decides.
// Two different serials rule out a match even at the same socket.
TEST(FormerNames, AreTheSameDevicesBySerialNumberElseBySocket) {
  struct Case {
    const char* what;
    Place before;
    Place after;
    bool same;
  };
  // The "one serial only" case counts as the same device: a serial missing on one side does not
  // contradict the other side, so the shared socket decides.
  const Case cases[] = {
      {"same serial, same socket", {"1-4", "E6605838"}, {"1-4", "E6605838"}, true},
      {"same serial, another socket", {"1-4", "E6605838"}, {"1-5", "E6605838"}, true},
      {"no serial, same socket", {"1-4", std::nullopt}, {"1-4", std::nullopt}, true},
      {"one serial only, same socket", {"1-4", "E6605838"}, {"1-4", std::nullopt}, true},
      {"another serial, same socket", {"1-4", "E6605838"}, {"1-4", "E6605839"}, false},
      {"no serial, another socket", {"1-4", std::nullopt}, {"1-5", std::nullopt}, false},
      {"the old port was no USB port", {"", std::nullopt}, {"1-4", std::nullopt}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameBack tree(c.before, c.after);
    const std::vector<FormerName> found = tree.Find();
    // A rejected match must yield no former name at all, not one with no holders.
    if (!c.same) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, tree.OldName());
    EXPECT_EQ(found[0].leftAt, 2000);
    // guessed stays false because the match came from the departure memory, not from deleted
    // nodes.
    EXPECT_FALSE(found[0].guessed);
    ASSERT_EQ(found[0].holders.size(), 1u);
    EXPECT_EQ(found[0].holders[0].pid, 4242);
    // picocom is seen through its descriptor, so it is open but not locked.
    EXPECT_TRUE(found[0].holders[0].open);
    EXPECT_FALSE(found[0].holders[0].locked);
  }
}

// Two channels of one chip share device, serial and ids and differ only in their interface, so
// SameUsbPort must still tell them apart.
TEST(FormerNames, AnotherInterfaceOfTheDeviceIsAnotherPort) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  const Place place{"1-4", "FT4A1B2C"};
  tree.AddUsbSerialChannel("ttyUSB0", "1-4", "ftdi_sio", Strings(place), 0, 2);
  tree.AddUsbSerialChannel("ttyUSB1", "1-4", "ftdi_sio", Strings(place), 1, 2);
  tree.Tty().AddNodeLink("ttyUSB0", "/dev/null");
  tree.Tty().AddNodeLink("ttyUSB1", "/dev/zero");
  const PortIdentity first = ReadPortIdentity("ttyUSB0", tree.Roots());
  const PortIdentity second = ReadPortIdentity("ttyUSB1", tree.Roots());
  EXPECT_TRUE(SameUsbPort(first, first));
  EXPECT_FALSE(SameUsbPort(first, second));
}

TEST(FormerNames, NoneWhenNobodyHoldsTheOldNodeOrItIsForgotten) {
  {
    SCOPED_TRACE("no longer held: an ordinary replug");
    CameBack tree({"1-4", "E6605838"}, {"1-4", "E6605838"}, /*held=*/false);
    EXPECT_TRUE(tree.Find().empty());
  }
  {
    SCOPED_TRACE("left longer ago than the memory keeps");
    CameBack tree({"1-4", "E6605838"}, {"1-4", "E6605838"});
    // Having left at 2000, the entry is still kept at exactly kDepartureMemoryMs later and dropped
    // one millisecond after, so the window's end is inclusive.
    EXPECT_EQ(tree.Find(2000 + kDepartureMemoryMs).size(), 1u);
    EXPECT_TRUE(tree.Find(2001 + kDepartureMemoryMs).empty());
  }
  {
    SCOPED_TRACE("the old name has a node again: another port now");
    CameBack tree({"1-4", "E6605838"}, {"1-4", "E6605838"});
    // Once ttyACM0 has a node again, the name belongs to a present port, so it is no former name
    // even though picocom still holds /dev/null.
    tree.Tree().Tty().AddNodeLink("ttyACM0", "/dev/null");
    EXPECT_TRUE(tree.Find().empty());
  }
}

TEST(FormerNames, AHolderSeenOnlyByItsLockOnTheOldInode) {
  CameBack tree({"1-4", "E6605838"}, {"1-4", "E6605838"}, /*held=*/false);
  // Another user's gpsd: its descriptors are hidden, the kernel's lock table names it.
  struct stat null = {};
  // The real /dev/null's device and inode numbers are needed because the lock line must name the
  // same inode that the old node links to.
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  tree.Bus().AddProcess(17, "gpsd");
  char line[128];
  // The line follows the /proc/locks layout: the file is major:minor in hex then the inode in
  // decimal, and the pid is 17.
  std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE 17 %02x:%02x:%llu 0 EOF\n",
                major(null.st_dev), minor(null.st_dev),
                static_cast<unsigned long long>(null.st_ino));
  // The lock table goes into the fake /proc, where the process table looks for it; gpsd has no
  // descriptors there at all.
  FakeTtyTree::WriteFile(tree.Bus().Facts().proc + "locks", 0444, line);
  const std::vector<FormerName> found = tree.Find();
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].holders.size(), 1u);
  EXPECT_EQ(found[0].holders[0].pid, 17);
  // Found only through the lock, the holder is locked but not open.
  EXPECT_FALSE(found[0].holders[0].open);
  EXPECT_TRUE(found[0].holders[0].locked);
}

TEST(FormerNames, GuessesFromDeletedNodesOfTheSameFamilyAndMajor) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  tree.AddCdcAcm("ttyACM1", "1-4", Strings({"1-4", "E6605838"}));
  tree.Tty().AddNodeLink("ttyACM1", "/dev/zero");  // 1:5
  const std::string dev = tree.DevDir();
  // What the kernel shows for a descriptor whose node was removed, and a file of that name
  // for the descriptor's stat() to reach: /dev/null (1:3) for a device of the same major.
  const auto holdDeleted = [&](int pid, const char* comm, const std::string& old,
                               const std::string& file) {
    bus.AddProcess(pid, comm);
    // The link text is the old node's path with the kernel's deleted suffix, as a descriptor shows
    // once its node has been unlinked.
    const std::string shown = dev + old + kDeletedLinkSuffix;
    // The suffixed path is made a real symlink so that stat() through the descriptor reaches a
    // device and yields its major.
    FakeTtyTree::Symlink(file, shown);
    bus.AddOpenFile(pid, 3, shown);
  };
  // Only this one should qualify: same ACM family, same major 1 as /dev/zero but another device, a
  // name with no node now, and a real device behind it.
  holdDeleted(4242, "picocom", "ttyACM0", "/dev/null");
  holdDeleted(4243, "screen", "ttyUSB0", "/dev/null");  // another family
  holdDeleted(4244, "cu", "ttyACM2", "/dev/zero");      // the port's own device
  FakeTtyTree::WriteFile(dev + "plain", 0644);
  holdDeleted(4245, "cat", "ttyACM3", dev + "plain");  // no device
  holdDeleted(4246, "minicom", "ttyACM4", "/dev/null");
  tree.Tty().AddNodeLink("ttyACM4", "/dev/full");  // that name is back
  bus.AddProcess(4247, "tio");
  bus.AddOpenFile(4247, 3, "/dev/null");  // the same device, but its node was not removed

  ProcessTable processes(bus.Facts().proc);
  // GuessFormerNames starts from the port's name and the fake roots, not from a PortIdentity.
  const std::vector<FormerName> guesses = GuessFormerNames("ttyACM1", bus.Facts(), processes);
  ASSERT_EQ(guesses.size(), 1u);
  EXPECT_EQ(guesses[0].name, "ttyACM0");
  EXPECT_TRUE(guesses[0].guessed);
  // A guess has no departure time, so leftAt is empty.
  EXPECT_FALSE(guesses[0].leftAt);
  ASSERT_EQ(guesses[0].holders.size(), 1u);
  EXPECT_EQ(guesses[0].holders[0].pid, 4242);
  EXPECT_TRUE(guesses[0].holders[0].open);
  EXPECT_TRUE(GuessFormerNames("ttyACM9", bus.Facts(), processes).empty());  // no node
}

}  // namespace
}  // namespace plovik
