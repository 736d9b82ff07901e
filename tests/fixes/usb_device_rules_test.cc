/*
 * Checks LatencyFix and ModemManagerIgnoreFix, and how FixesForListedPort gathers them with the
 * fixed name. Slow and Modem copy a sample port and set the timer reading or the ModemManager
 * flag, the two inputs that decide whether each fix applies. The latency rule matches the tty the
 * way the fixed-name rule does and writes 1 to the port's latency_timer. The ModemManager rule
 * matches the whole USB device and sets ID_MM_DEVICE_IGNORE. Each case reads the rule back with
 * RuleLines and ReadRuleLine and checks that its file sorts after the rules that set the keys it
 * matches.
 */
#include "fixes/usb_device_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixes/rule_lines.h"
#include "fixes/sample_ports.h"
#include "fixes/udev_rules.h"

namespace plovik {
namespace {

using testing::BuiltInUart;
using testing::Ch340WithoutSerial;
using testing::Ft2232SecondChannel;
using testing::Ft232WithSerial;
using testing::HostileSerials;
using testing::Pair;
using testing::ReadRuleLine;
using testing::RuleLines;

// Takes the port by value and returns the copy; the default of 16 ms is above the 1 ms the fix
// writes.
PortMatch Slow(PortMatch port, unsigned ms = 16) {
  port.latencyTimerMs = ms;
  return port;
}

PortMatch Modem(PortMatch port) {
  port.modemManagerUses = true;
  return port;
}

// The FTDI sample with its serial removed, so every match falls back to the socket.
PortMatch FtdiWithoutSerial() {
  PortMatch port = Ft232WithSerial();
  port.serial.reset();
  return port;
}

const std::string kFt232 = R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}==)";
// An assignment, not a match: one '=' sets the latency_timer attribute of the tty's parent device.
const std::string kLow = R"(ATTR{device/latency_timer}="1")";

// Files are 99-plovik-<link name>-latency.rules, and the match falls back as the fixed name's
// does. The KERNELS value keeps the dot ("1-1.4") while the file name uses usb1-1_4. The channel
// case with 2 ms still gets a rule, and its ENV{ID_USB_INTERFACE_NUM} match keeps it to interface
// 01.
TEST(Latency, SetsTheTimerOfThePortItMatches) {
  PortMatch noIdPath = FtdiWithoutSerial();
  noIdPath.idPath.reset();
  const struct {
    const char* what;
    PortMatch port;
    std::string file;
    std::string line;
  } cases[] = {
      {"a serial number", Slow(Ft232WithSerial()), "99-plovik-ft232r_usb_uart-A10K3ZQ9-latency",
       kFt232 + R"("6001", ATTRS{serial}=="A10K3ZQ9", )" + kLow},
      {"no serial number: the socket", Slow(FtdiWithoutSerial()),
       "99-plovik-ft232r_usb_uart-usb1-1_4-latency",
       kFt232 + R"("6001", ENV{ID_PATH}=="pci-0000:00:14.0-usb-0:1.4:1.0", )" + kLow},
      {"no serial number, no ID_PATH", Slow(noIdPath), "99-plovik-ft232r_usb_uart-usb1-1_4-latency",
       kFt232 + R"("6001", KERNELS=="1-1.4", )" + kLow},
      {"one channel of several keeps the others' timers", Slow(Ft2232SecondChannel(), 2),
       "99-plovik-dual_rs232-hs-FT4XK2B1-if01-latency",
       kFt232 + R"("6010", ATTRS{serial}=="FT4XK2B1", ENV{ID_USB_INTERFACE_NUM}=="01", )" + kLow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<UdevFix> fix = LatencyFix(c.port);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->kind, UdevFix::Kind::kLatency);
    EXPECT_EQ(fix->link, "");
    EXPECT_EQ(fix->file, "/etc/udev/rules.d/" + c.file + ".rules");
    EXPECT_EQ(RuleLines(fix->rule), std::vector<std::string>{c.line});
    // The rule matches ENV keys that 60-serial.rules sets.
    EXPECT_GT(c.file.compare("60-serial"), 0);
    // The rule's comment records the old value: "(it was 16 ms)" for Slow's default, "(it was 2
    // ms)" for the channel.
    EXPECT_NE(fix->rule.find("(it was " + std::to_string(*c.port.latencyTimerMs) + " ms)"),
              std::string::npos);
  }
}

// No latency fix when no timer was read, when it is already 1 or 0 ms, off USB, or for a channel
// whose interface number is unknown.
TEST(Latency, NoneWhereTheTimerIsLowAlreadyOrUnknown) {
  PortMatch channelUnknown = Slow(Ft2232SecondChannel());
  channelUnknown.interfaceNumber.reset();
  const struct {
    const char* what;
    PortMatch port;
  } cases[] = {
      {"not a port of ftdi_sio: no timer read", Ft232WithSerial()},
      {"already 1 ms", Slow(Ft232WithSerial(), 1)},
      {"0 ms", Slow(Ft232WithSerial(), 0)},
      {"not on USB", Slow(BuiltInUart())},
      {"a channel that cannot be told from the others", channelUnknown},
  };
  for (const auto& c : cases) EXPECT_FALSE(LatencyFix(c.port)) << c.what;
}

// The rule matches SUBSYSTEM usb with DEVTYPE usb_device and uses ATTR, not ATTRS, because it
// names the USB device itself. Without a serial it matches KERNEL with the device's sysfs name,
// "1-2", even where ID_PATH is known. A channel gets a rule for its whole device, with no
// interface match and no -if01 in the file name. Files must sort between 60- and 80-mm-candidate.
TEST(ModemManager, RuleOnTheUsbDeviceBeforeModemManagerReadsIt) {
  PortMatch noSerialNoIdPath = Modem(Ch340WithoutSerial());
  noSerialNoIdPath.idPath.reset();
  const std::string ftdi =
      R"(SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="0403", ATTR{idProduct}==)";
  const std::string ignore = R"(ENV{ID_MM_DEVICE_IGNORE}="1")";
  const struct {
    const char* what;
    PortMatch port;
    std::string file;
    std::string line;
  } cases[] = {
      {"a serial number", Modem(Ft232WithSerial()),
       "76-plovik-ft232r_usb_uart-A10K3ZQ9-no-modem-manager",
       ftdi + R"("6001", ATTR{serial}=="A10K3ZQ9", )" + ignore},
      {"no serial number: the device's socket, even where ID_PATH is known",
       Modem(Ch340WithoutSerial()), "76-plovik-usb_serial-usb1-2-no-modem-manager",
       R"(SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="1a86", )"
       R"(ATTR{idProduct}=="7523", KERNEL=="1-2", )" +
           ignore},
      {"no serial number, no ID_PATH", noSerialNoIdPath,
       "76-plovik-usb_serial-usb1-2-no-modem-manager",
       R"(SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="1a86", )"
       R"(ATTR{idProduct}=="7523", KERNEL=="1-2", )" +
           ignore},
      {"one channel of several: the whole device", Modem(Ft2232SecondChannel()),
       "76-plovik-dual_rs232-hs-FT4XK2B1-no-modem-manager",
       ftdi + R"("6010", ATTR{serial}=="FT4XK2B1", )" + ignore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<UdevFix> fix = ModemManagerIgnoreFix(c.port);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->kind, UdevFix::Kind::kModemManagerIgnore);
    EXPECT_EQ(fix->file, "/etc/udev/rules.d/" + c.file + ".rules");
    EXPECT_EQ(RuleLines(fix->rule), std::vector<std::string>{c.line});
    EXPECT_GT(c.file.compare("60-"), 0);
    EXPECT_LT(c.file.compare("80-mm-candidate"), 0);
    // The last install step re-sends an add event for the USB device, named by the last part of
    // its sysfs path: ".../usb1/1-3" gives /sys/bus/usb/devices/1-3. That way the new rule is
    // applied to the device already plugged in.
    EXPECT_EQ(fix->install.back(),
              "sudo udevadm trigger --action=add /sys/bus/usb/devices/" +
                  c.port.usbDevice->substr(c.port.usbDevice->find_last_of('/') + 1));
  }
}

// None unless the flag is set, the port is on USB, the vendor id is known, and the socket can be
// written.
TEST(ModemManager, NoneForAPortModemManagerDoesNotUse) {
  PortMatch nothingSafe = Modem(Ch340WithoutSerial());
  nothingSafe.usbDevice = "/sys/devices/usb1/1-2\"";
  PortMatch noIds = Modem(Ft232WithSerial());
  noIds.vendorId.reset();
  const struct {
    const char* what;
    PortMatch port;
  } cases[] = {
      {"not used", Ft232WithSerial()},
      {"not on USB", Modem(BuiltInUart())},
      {"no vendor id", noIds},
      {"nothing that can be written in a rule", nothingSafe},
  };
  for (const auto& c : cases) EXPECT_FALSE(ModemManagerIgnoreFix(c.port)) << c.what;
}

// The port needs both fixes, and each hostile string is set as serial and product. Each rule must
// hold the listed keys, with the socket as the last of them, then the action. The serial is
// dropped: latency matches ENV{ID_PATH}, and ModemManager matches KERNEL "1-1.4".
TEST(UsbDeviceRules, HostileDeviceStringsStayOneMatchPerKey) {
  for (const std::string& hostile : HostileSerials()) {
    SCOPED_TRACE("serial and product \"" + hostile + "\"");
    PortMatch port = Modem(Slow(Ft232WithSerial()));
    port.serial = hostile;
    port.product = hostile;
    const std::optional<UdevFix> latency = LatencyFix(port);
    const std::optional<UdevFix> modem = ModemManagerIgnoreFix(port);
    ASSERT_TRUE(latency);
    ASSERT_TRUE(modem);
    const struct {
      const UdevFix& fix;
      std::vector<std::string> keys;
      Pair socket;
      Pair action;
    } cases[] = {
        {*latency,
         {"SUBSYSTEM", "ATTRS{idVendor}", "ATTRS{idProduct}", "ENV{ID_PATH}"},
         {"ENV{ID_PATH}", "==", "pci-0000:00:14.0-usb-0:1.4:1.0"},
         {"ATTR{device/latency_timer}", "=", "1"}},
        {*modem,
         {"SUBSYSTEM", "ENV{DEVTYPE}", "ATTR{idVendor}", "ATTR{idProduct}", "KERNEL"},
         {"KERNEL", "==", "1-1.4"},
         {"ENV{ID_MM_DEVICE_IGNORE}", "=", "1"}},
    };
    for (const auto& c : cases) {
      const std::vector<std::string> rules = RuleLines(c.fix.rule);
      ASSERT_EQ(rules.size(), 1u);
      const std::vector<Pair> pairs = ReadRuleLine(rules[0]);
      // One more than the keys, for the action; pairs[size - 2] is then the socket key that ends
      // each keys list.
      ASSERT_EQ(pairs.size(), c.keys.size() + 1) << rules[0];
      for (std::size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(pairs[i].key, c.keys[i]);
      EXPECT_EQ(pairs[pairs.size() - 2], c.socket);
      EXPECT_EQ(pairs.back(), c.action);
      for (char ch : c.fix.file) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\'');
    }
  }
}

// For a slow FT2232 channel that ModemManager uses, the fixes come as fixed name, latency,
// ModemManager. The built-in UART gets none even with both set.
TEST(UsbDeviceRules, ListedPortGetsEveryFixThatApplies) {
  const std::vector<UdevFix> fixes = FixesForListedPort(Modem(Slow(Ft2232SecondChannel())));
  std::vector<UdevFix::Kind> kinds;
  for (const UdevFix& fix : fixes) kinds.push_back(fix.kind);
  EXPECT_EQ(kinds, (std::vector<UdevFix::Kind>{UdevFix::Kind::kFixedName, UdevFix::Kind::kLatency,
                                               UdevFix::Kind::kModemManagerIgnore}));
  // Off USB nothing can be matched, whatever applies.
  EXPECT_TRUE(FixesForListedPort(Modem(Slow(BuiltInUart()))).empty());
}

}  // namespace
}  // namespace plovik
