/*
 * Checks the rule files that FixesForListedPort and AccessFix build for one serial port: the file
 * path, the /dev link and the exact rule line. Each test starts from a sample adapter in
 * sample_ports.h and changes the one field a case is about. It then reads the rule back with
 * RuleLines and ReadRuleLine, so a rule is judged by the KEY OP "VALUE" pairs udev would see
 * rather than by raw text. The FixedName tests cover which attribute tells an adapter apart, and
 * when no rule can be made. The Access tests cover the uaccess rule and where its file sorts among
 * the serial and seat rules.
 */
#include "fixes/udev_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "fixes/rule_lines.h"
#include "fixes/sample_ports.h"

namespace plovik {
namespace {

using testing::BuiltInUart;
using testing::Ch340WithoutSerial;
using testing::Ft2232SecondChannel;
using testing::Ft232WithSerial;
using testing::HostileSerials;
using testing::IsLinkName;
using testing::Pair;
using testing::ReadRuleLine;
using testing::RuleLines;

// The whole file for the plainest case: three comment lines for the user, then one rule matching
// vendor, product and serial. The link name is the product string in lower case with spaces as
// '_', then '-' and the serial: "FT232R USB UART" and "A10K3ZQ9" give ft232r_usb_uart-A10K3ZQ9.
// The file is named the same after 99-plovik-.
TEST(FixedName, RuleFileForAnAdapterWithASerialNumber) {
  const std::vector<UdevFix> fixes = FixesForListedPort(Ft232WithSerial());
  ASSERT_EQ(fixes.size(), 1u);
  const UdevFix& fix = fixes[0];
  EXPECT_EQ(fix.kind, UdevFix::Kind::kFixedName);
  EXPECT_EQ(fix.link, "/dev/ft232r_usb_uart-A10K3ZQ9");
  EXPECT_EQ(fix.file, "/etc/udev/rules.d/99-plovik-ft232r_usb_uart-A10K3ZQ9.rules");
  EXPECT_EQ(fix.rule,
            "# Gives one USB serial adapter a fixed name in /dev, the one after SYMLINK+= below.\n"
            "# To choose another, change it there: letters, digits, '_' and '-' only.\n"
            "# The adapter: FT232R USB UART (USB id 0403:6001), ttyUSB0 when this rule was "
            "written.\n"
            "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
            "ATTRS{serial}==\"A10K3ZQ9\", SYMLINK+=\"ft232r_usb_uart-A10K3ZQ9\"\n");
  // The name a user may change stands in one place of the file.
  std::size_t count = 0;
  // Counts every occurrence, restarting one byte past each hit. Exactly one means the name stands
  // only after SYMLINK+=, not in the comments or the match, so editing that spot is enough.
  for (std::size_t at = 0; (at = fix.rule.find("ft232r_usb_uart", at)) != std::string::npos; ++at) {
    ++count;
  }
  EXPECT_EQ(count, 1u);
}

// Each case changes one field of a sample and gives the single rule line and link it must yield.
// The file name is always the link without "/dev/" under 99-plovik-. The cases show the order of
// choice: a usable serial first, then ENV{ID_PATH}, then KERNELS with the USB device's sysfs name.
// A channel adds its interface number, and a port sharing an interface adds ENV{.ID_PORT}. In the
// link the socket is named from that device: ".../usb1/1-1.4" becomes usb1-1_4.
TEST(FixedName, MatchesWhatTellsTheAdapterApart) {
  PortMatch noIdPath = Ch340WithoutSerial();
  noIdPath.idPath.reset();
  PortMatch noProduct = Ft232WithSerial();
  noProduct.product.reset();
  PortMatch oddSerial = Ft232WithSerial();
  oddSerial.serial = "SN 42";
  PortMatch oneChannel = Ft232WithSerial();
  oneChannel.interfaceNumber = 2;  // no multiInterface: the number tells nothing apart
  PortMatch channelTen = Ft2232SecondChannel();
  // Interface 10 checks the hex form: ENV{ID_USB_INTERFACE_NUM} must be "0a" and the link must end
  // in -if0a, not 10.
  channelTen.interfaceNumber = 10;
  // The shared start of the FTDI and CH340 lines; each case appends the product id and the rest.
  const std::string ft232 = R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}==)";
  const std::string ch340 = R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="1a86", ATTRS{idProduct}==)";
  const struct {
    const char* what;
    PortMatch port;
    std::string line;
    std::string link;
  } cases[] = {
      {"no serial number: the socket, as udev names it", Ch340WithoutSerial(),
       ch340 +
           R"("7523", ENV{ID_PATH}=="pci-0000:00:14.0-usb-0:2:1.0", SYMLINK+="usb_serial-usb1-2")",
       "/dev/usb_serial-usb1-2"},
      {"no serial number, no ID_PATH: the socket by the USB device's name", noIdPath,
       ch340 + R"("7523", KERNELS=="1-2", SYMLINK+="usb_serial-usb1-2")", "/dev/usb_serial-usb1-2"},
      {"one channel of several", Ft2232SecondChannel(),
       ft232 + R"("6010", ATTRS{serial}=="FT4XK2B1", ENV{ID_USB_INTERFACE_NUM}=="01", )"
               R"(SYMLINK+="dual_rs232-hs-FT4XK2B1-if01")",
       "/dev/dual_rs232-hs-FT4XK2B1-if01"},
      {"interface numbers are two hex digits", channelTen,
       ft232 + R"("6010", ATTRS{serial}=="FT4XK2B1", ENV{ID_USB_INTERFACE_NUM}=="0a", )"
               R"(SYMLINK+="dual_rs232-hs-FT4XK2B1-if0a")",
       "/dev/dual_rs232-hs-FT4XK2B1-if0a"},
      {"one port of several on one interface", testing::Mcs7840SecondPort(),
       R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="9710", ATTRS{idProduct}=="7840", )"
       R"(ATTRS{serial}=="MOS42", ENV{.ID_PORT}=="1", SYMLINK+="mcs7840-MOS42-port1")",
       "/dev/mcs7840-MOS42-port1"},
      {"single interface", oneChannel,
       ft232 + R"("6001", ATTRS{serial}=="A10K3ZQ9", SYMLINK+="ft232r_usb_uart-A10K3ZQ9")",
       "/dev/ft232r_usb_uart-A10K3ZQ9"},
      {"no product string: the ids name it", noProduct,
       ft232 + R"("6001", ATTRS{serial}=="A10K3ZQ9", SYMLINK+="usb_serial_0403_6001-A10K3ZQ9")",
       "/dev/usb_serial_0403_6001-A10K3ZQ9"},
      {"a serial number with a space is not matched", oddSerial,
       ft232 + R"("6001", ENV{ID_PATH}=="pci-0000:00:14.0-usb-0:1.4:1.0", )"
               R"(SYMLINK+="ft232r_usb_uart-usb1-1_4")",
       "/dev/ft232r_usb_uart-usb1-1_4"},
  };
  // An ASSERT here returns from the whole test, so a case with the wrong fix count hides the
  // results of the cases after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<UdevFix> fixes = FixesForListedPort(c.port);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(RuleLines(fixes[0].rule), std::vector<std::string>{c.line});
    EXPECT_EQ(fixes[0].link, c.link);
    // substr(5) drops "/dev/": "/dev/usb_serial-usb1-2" gives 99-plovik-usb_serial-usb1-2.rules.
    EXPECT_EQ(fixes[0].file, "/etc/udev/rules.d/99-plovik-" + c.link.substr(5) + ".rules");
  }
}

// Here no fixed name must be made at all: the vector is empty rather than holding a rule that
// could match some other device. In nothingSafe, ID_PATH ends in '*', a glob in udev matching, and
// the USB device's name ends in a quote. With no serial, no socket form is left that can be
// written.
TEST(FixedName, NoneWhereTheAdapterCannotBeToldApart) {
  PortMatch noIds = Ft232WithSerial();
  noIds.productId.reset();
  PortMatch channelUnknown = Ft2232SecondChannel();
  channelUnknown.interfaceNumber.reset();
  // With multiInterface set and no interface number, KERNELS=="1-2" names the USB device that
  // holds every channel, so it cannot single out this one.
  PortMatch channelBySocketName = Ch340WithoutSerial();
  channelBySocketName.idPath.reset();
  channelBySocketName.multiInterface = true;
  channelBySocketName.interfaceNumber.reset();
  PortMatch nothingSafe = Ch340WithoutSerial();
  nothingSafe.idPath = "pci-0000:00:14.0-usb-0:2:1.0*";
  nothingSafe.usbDevice = "/sys/devices/usb1/1-2\"";
  const struct {
    const char* what;
    PortMatch port;
  } cases[] = {
      {"not on USB", BuiltInUart()},
      {"no product id", noIds},
      {"a channel whose interface is not known", channelUnknown},
      {"a channel matched by a socket that covers every channel", channelBySocketName},
      {"nothing that can be written in a rule", nothingSafe},
  };
  for (const auto& c : cases) EXPECT_TRUE(FixesForListedPort(c.port).empty()) << c.what;

  // Only ID_PATH, which ends in the interface, tells such a channel from the others.
  PortMatch channelByIdPath = Ch340WithoutSerial();
  // Same as the case above but with ID_PATH kept: "pci-0000:00:14.0-usb-0:2:1.0" ends in ":1.0",
  // the interface, so one fix is expected.
  channelByIdPath.multiInterface = true;
  channelByIdPath.interfaceNumber.reset();
  EXPECT_EQ(FixesForListedPort(channelByIdPath).size(), 1u);
}

// Each hostile string is set as both serial and product. The rule must still read as exactly these
// five pairs in this order. The serial is dropped for ENV{ID_PATH}, and the link keeps only
// [A-Za-z0-9_-]. The file must carry a note that the serial could not be matched, and its path may
// hold only printable ASCII without quotes.
TEST(FixedName, HostileDeviceStringsStayOneMatchPerKey) {
  for (const std::string& hostile : HostileSerials()) {
    SCOPED_TRACE("serial and product \"" + hostile + "\"");
    PortMatch port = Ft232WithSerial();
    port.serial = hostile;
    port.product = hostile;
    const std::vector<UdevFix> fixes = FixesForListedPort(port);
    ASSERT_EQ(fixes.size(), 1u);
    const std::vector<std::string> rules = RuleLines(fixes[0].rule);
    ASSERT_EQ(rules.size(), 1u);
    // ReadRuleLine returns empty for a line that does not split into clean pairs, so an injected
    // quote, newline or ", KEY" shows up as a wrong count.
    const std::vector<Pair> pairs = ReadRuleLine(rules[0]);
    ASSERT_EQ(pairs.size(), 5u) << rules[0];
    const std::vector<std::string> keys = {"SUBSYSTEM", "ATTRS{idVendor}", "ATTRS{idProduct}",
                                           "ENV{ID_PATH}", "SYMLINK"};
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(pairs[i].key, keys[i]);
    EXPECT_EQ(pairs[3].value, "pci-0000:00:14.0-usb-0:1.4:1.0");
    const std::string& name = pairs[4].value;
    EXPECT_TRUE(IsLinkName(name)) << name;
    EXPECT_EQ(fixes[0].link, "/dev/" + name);
    EXPECT_NE(fixes[0].rule.find("serial number holds characters a rule cannot match"),
              std::string::npos);
    for (char c : fixes[0].file) EXPECT_TRUE(c >= 0x20 && c < 0x7f && c != '"' && c != '\'');
  }
}

// Serials made of letters, digits and marks such as '.', ':', '+', '/', '=' and '@' are matched
// verbatim as ATTRS{serial}. The link name built from them must still pass IsLinkName.
TEST(FixedName, SafeSerialNumbersAreMatchedAsTheyAre) {
  for (const std::string serial : {"0001", "A-1_b.2:3+4/5=6@7", "..."}) {
    PortMatch port = Ft232WithSerial();
    port.serial = serial;
    const std::vector<UdevFix> fixes = FixesForListedPort(port);
    ASSERT_EQ(fixes.size(), 1u);
    // at(0) throws when RuleLines yields no rule line, and gtest then fails the test instead of
    // reading past the end.
    const std::vector<Pair> pairs = ReadRuleLine(RuleLines(fixes[0].rule).at(0));
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[3], (Pair{"ATTRS{serial}", "==", serial}));
    EXPECT_TRUE(IsLinkName(pairs[4].value)) << pairs[4].value;
  }
}

// The access rule tags the same match with uaccess and names its file 70-plovik-<name>.rules. Off
// USB it matches KERNEL and takes the kernel name. In the hostile case, product "A1\"" becomes a1
// and the serial is replaced by the socket, giving a1-usb1-1_4.
TEST(Access, RuleFilesSortBetweenTheSerialAndTheSeatRules) {
  PortMatch hostile = Ft232WithSerial();
  hostile.serial = HostileSerials()[0];
  hostile.product = HostileSerials()[1];
  const struct {
    PortMatch port;
    std::string file;
    std::string line;
  } cases[] = {
      {BuiltInUart(), "70-plovik-ttyS0.rules",
       R"(SUBSYSTEM=="tty", KERNEL=="ttyS0", TAG+="uaccess")"},
      {Ft232WithSerial(), "70-plovik-ft232r_usb_uart-A10K3ZQ9.rules",
       R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", )"
       R"(ATTRS{serial}=="A10K3ZQ9", TAG+="uaccess")"},
      {hostile, "70-plovik-a1-usb1-1_4.rules",
       R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", )"
       R"(ENV{ID_PATH}=="pci-0000:00:14.0-usb-0:1.4:1.0", TAG+="uaccess")"},
  };
  for (const auto& c : cases) {
    const std::optional<UdevFix> fix = AccessFix(c.port);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->kind, UdevFix::Kind::kAccess);
    EXPECT_EQ(fix->link, "");
    EXPECT_EQ(fix->file, "/etc/udev/rules.d/" + c.file);
    EXPECT_EQ(RuleLines(fix->rule), std::vector<std::string>{c.line});
    // udev reads the folders' files in byte order of their names.
    EXPECT_GT(c.file.compare("60-serial.rules"), 0) << c.file;
    EXPECT_LT(c.file.compare("73-seat-late.rules"), 0) << c.file;
  }
}

// Off USB the kernel name is both matched and used in the file name. So every name in this list,
// including the empty one and "_x", gets no rule.
TEST(Access, NoneForAKernelNameThatCannotBeMatchedOffUsb) {
  for (const std::string name : {"ttyS*", "tty\"S0", "tty S0", "tty$S0", "ttyS0\\", "", "_x"}) {
    PortMatch port = BuiltInUart();
    port.name = name;
    EXPECT_FALSE(AccessFix(port)) << name;
  }
  // On USB the name is in neither the match nor the file's name.
  PortMatch usb = Ft232WithSerial();
  // A quote and a space in the kernel name do not matter on USB, because the rule and the file
  // name come from the ids and the serial.
  usb.name = "tty\"USB 0";
  ASSERT_TRUE(AccessFix(usb));
  EXPECT_EQ(AccessFix(usb)->file, "/etc/udev/rules.d/70-plovik-ft232r_usb_uart-A10K3ZQ9.rules");
}

}  // namespace
}  // namespace plovik
