/*
 * Checks the plain-text layout of WriteReportText. Listed ports come first with their lines, then
 * unlisted ports, then USB devices without a port, and last each fix with its rule file, install
 * and undo commands. Device bytes that are control characters or beyond ASCII appear as uppercase
 * \x escapes, while commands start their own lines. The one-port scope prints neither the other
 * sections nor the lines that say a section is empty.
 */
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace plovik {
namespace {

// The stream must be closed before buffer and size are read. The buffer comes from
// open_memstream's allocation and is released with std::free.
std::string Written(const Report& report, ReportScope scope) {
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* out = ::open_memstream(&buffer, &size);
  EXPECT_TRUE(WriteReportText(report, scope, out));
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

Report Sample() {
  Report report;
  ListedPortReport port;
  port.name = "ttyUSB0";
  port.node = "/dev/ttyUSB0";
  // A product string that would clear the screen and reorder the text after it.
  port.lines = {"Board\x1b[2J\xe2\x80\xae", "driver ftdi_sio, USB 1-4:1.0"};
  UdevFix fix;
  fix.link = "/dev/board";
  fix.file = "/etc/udev/rules.d/99-board.rules";
  // The rule's own comment line shows that rule lines are indented as a block, unlike commands.
  fix.rule = "# a comment\nSUBSYSTEM==\"tty\", SYMLINK+=\"board\"\n";
  // This command embeds a here-document whose lines must reach the shell unindented, its END
  // marker included.
  fix.install = {"sudo tee /etc/udev/rules.d/99-board.rules >/dev/null <<'END'\n# a comment\nEND",
                 "sudo udevadm control --reload"};
  fix.undo = {"sudo rm /etc/udev/rules.d/99-board.rules"};
  port.fixes = {fix};
  report.listed.push_back(port);
  UnlistedPortReport slot;
  slot.name = "ttyS1";
  slot.line = "ttyS1: no hardware answers at this port";
  report.unlisted.push_back(slot);
  PortlessDeviceReport portless;
  portless.line = "USB 1-5:1.0 (10c4:ea60) has no port: no driver";
  report.portless.push_back(portless);
  return report;
}

TEST(WriteReportText, PortsThenUnlistedThenPortlessThenFixesWithDeviceBytesDefused) {
  EXPECT_EQ(Written(Sample(), ReportScope::kFull),
            "/dev/ttyUSB0\n"
            "  Board\\x1B[2J\\xE2\\x80\\xAE\n"
            "  driver ftdi_sio, USB 1-4:1.0\n"
            "Not listed:\n"
            "  ttyS1: no hardware answers at this port\n"
            "USB serial devices without a port:\n"
            "  USB 1-5:1.0 (10c4:ea60) has no port: no driver\n"
            "Fix for ttyUSB0: the fixed name /dev/board\n"
            "  rule file /etc/udev/rules.d/99-board.rules:\n"
            "    # a comment\n"
            "    SUBSYSTEM==\"tty\", SYMLINK+=\"board\"\n"
            // Commands start their lines: a here-document pasted into a shell ends only at
            // a line that is its word alone.
            "  install:\n"
            "sudo tee /etc/udev/rules.d/99-board.rules >/dev/null <<'END'\n"
            "# a comment\n"
            "END\n"
            "sudo udevadm control --reload\n"
            "  undo:\n"
            "sudo rm /etc/udev/rules.d/99-board.rules\n");
}

// Only the heading changes with the kind; the rule, install and undo layout is the same for all
// four.
TEST(WriteReportText, EachKindOfFixHasItsHeading) {
  const struct {
    UdevFix::Kind kind;
    const char* heading;
  } cases[] = {
      {UdevFix::Kind::kFixedName, "Fix for ttyUSB0: the fixed name /dev/board"},
      {UdevFix::Kind::kAccess, "Fix for ttyUSB0: access for the person at the desktop"},
      {UdevFix::Kind::kLatency, "Fix for ttyUSB0: the latency timer at 1 ms"},
      {UdevFix::Kind::kModemManagerIgnore,
       "Fix for ttyUSB0: ModemManager leaves its USB device alone"},
  };
  for (const auto& c : cases) {
    Report report;
    ListedPortReport port;
    port.name = "ttyUSB0";
    port.node = "/dev/ttyUSB0";
    // Aggregate order kind, link, file, rule, install, undo. One-letter bodies keep the expected
    // text short.
    port.fixes = {{c.kind, "/dev/board", "/etc/udev/rules.d/x.rules", "R\n", {"I"}, {"U"}}};
    report.listed.push_back(port);
    EXPECT_EQ(Written(report, ReportScope::kOnePort),
              "/dev/ttyUSB0\n" + std::string(c.heading) +
                  "\n  rule file /etc/udev/rules.d/x.rules:\n    R\n  install:\nI\n  undo:\nU\n");
  }
}

TEST(WriteReportText, AFullReportSaysWhatIsEmptyAndOnePortSaysNothingElse) {
  // With nothing to list, the full scope prints a line for each empty finding rather than printing
  // nothing.
  EXPECT_EQ(Written(Report{}, ReportScope::kFull),
            "no serial port is listed\nevery serial port with a driver is listed\n");
  Report one = Sample();
  one.unlisted.clear();
  one.portless.clear();
  one.listed[0].fixes.clear();
  // With the other sections and the fixes cleared, the one-port scope prints only the port's node
  // and lines.
  EXPECT_EQ(Written(one, ReportScope::kOnePort),
            "/dev/ttyUSB0\n  Board\\x1B[2J\\xE2\\x80\\xAE\n  driver ftdi_sio, USB 1-4:1.0\n");
}

TEST(WriteReportText, SaysWhenTheOutputFails) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // The result must already be false before fclose, so WriteReportText itself has to notice the
  // failed write.
  EXPECT_FALSE(WriteReportText(Sample(), ReportScope::kFull, full));
  std::fclose(full);
}

}  // namespace
}  // namespace plovik
