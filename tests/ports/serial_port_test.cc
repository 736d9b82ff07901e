#include "ports/serial_port.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "ports/probe_memory.h"
#include "support/fake_tty_tree.h"

namespace plovik {
namespace {

using testing::ChildPermission;
using testing::Driver;
using testing::FakeTtyTree;
using testing::OpenDescriptorCount;
using testing::PseudoTerminal;
using testing::RunUnprivileged;
using testing::TypeAttr;

// One class entry per way a name can be decided. Nodes that are links to /dev/null would fail
// the terminal probe, so a true answer on one of them also shows that no probe was made.
class SerialPortDecision : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.AddClassEntry("ttyS0", Driver::kDirectory, TypeAttr::kFile);
    tree_.AddNodeLink("ttyS0", pty_.SlavePath());

    tree_.AddClassEntry("ttyS1", Driver::kDirectory, TypeAttr::kFile);
    tree_.AddNodeLink("ttyS1", "/dev/null");

    tree_.AddClassEntry("ttyS2", Driver::kDirectory, TypeAttr::kFile);
    tree_.AddNodeDirectory("ttyS2");  // root may read and write it, but it cannot be opened

    tree_.AddClassEntry("ttyUSB0", Driver::kDirectory);
    tree_.AddNodeLink("ttyUSB0", "/dev/null");

    tree_.AddClassEntry("ttyUSB1", Driver::kDirectory);  // node missing

    tree_.AddClassEntry("ttyUSB2", Driver::kDirectory, TypeAttr::kDirectory);
    tree_.AddNodeLink("ttyUSB2", "/dev/null");

    tree_.AddClassEntry("ttyUSB3", Driver::kDirectory, TypeAttr::kLinkToDirectory);
    tree_.AddNodeLink("ttyUSB3", "/dev/null");

    tree_.AddClassEntry("ttyUSB4", Driver::kDirectory, TypeAttr::kDangling);
    tree_.AddNodeLink("ttyUSB4", "/dev/null");

    tree_.AddClassEntry("tty1", Driver::kNone);
    tree_.AddNodeLink("tty1", pty_.SlavePath());

    tree_.AddClassEntry("ttyX0", Driver::kRegularFile);
    tree_.AddNodeLink("ttyX0", pty_.SlavePath());

    tree_.AddClassEntry("ttyX1", Driver::kDangling);
    tree_.AddNodeLink("ttyX1", pty_.SlavePath());

    tree_.AddNodeLink("sda1", "/dev/null");  // in the device directory, no class entry

    tree_.AddClassEntry("ttyGone", Driver::kDirectory);
    tree_.AddNodeLink("ttyGone", tree_.Base() + "nowhere");  // node link whose target is gone
  }

  PseudoTerminal pty_;
  FakeTtyTree tree_;
};

TEST_F(SerialPortDecision, EachRowOfTheDecision) {
  using V = PortVerdict;
  constexpr std::optional<V> kNoProbe;
  struct Row {
    const char* name;
    V verdict;
    std::optional<V> probed;  ///< the probe answer kept afterwards
    const char* why;
  };
  const std::vector<Row> rows = {
      {"ttyS0", V::kPort, V::kPort, "type attribute present, the terminal probe succeeds"},
      {"ttyS1", V::kNoAnswer, V::kNoAnswer, "type attribute present, TCGETS fails on /dev/null"},
      {"ttyS2", V::kNoAnswer, V::kNoAnswer, "type attribute present, the open fails"},
      {"ttyUSB0", V::kPort, kNoProbe, "driver bound, no type attribute: accepted without a probe"},
      {"ttyUSB1", V::kNoReadWrite, kNoProbe, "the device node is missing"},
      {"ttyGone", V::kNoReadWrite, kNoProbe, "the device node is a link to nothing"},
      {"ttyUSB2", V::kPort, kNoProbe, "a type attribute that is a directory counts as absent"},
      {"ttyUSB3", V::kPort, kNoProbe,
       "a type attribute that links to a directory counts as absent"},
      {"ttyUSB4", V::kPort, kNoProbe, "a type attribute that links to nothing counts as absent"},
      {"tty1", V::kNoDriver, kNoProbe, "no driver link (a virtual console)"},
      {"ttyX0", V::kNoDriver, kNoProbe, "the driver link leads to a regular file"},
      {"ttyX1", V::kNoDriver, kNoProbe, "the driver link leads nowhere"},
      {"sda1", V::kNoDriver, kNoProbe, "a device with no TTY class entry"},
      {"..", V::kNotAName, kNoProbe, "the class directory's parent"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(QualifyPort(row.name, tree_.Roots()), row.verdict) << row.name << ": " << row.why;
    EXPECT_EQ(IsSerialPort(row.name, tree_.Roots()), row.verdict == V::kPort) << row.name;
    EXPECT_EQ(LastProbeVerdict(row.name, tree_.Roots()), row.probed) << row.name << ": " << row.why;
  }
}

// The answer kept is the last probe's, and goes once the name needs no probe; answers kept
// for one device directory say nothing about a name under another.
TEST_F(SerialPortDecision, TheProbeAnswerKeptFollowsTheLastQualification) {
  const PortRoots roots = tree_.Roots();
  ASSERT_EQ(QualifyPort("ttyS1", roots), PortVerdict::kNoAnswer);
  ASSERT_EQ(::unlink((tree_.DevDir() + "ttyS1").c_str()), 0);
  tree_.AddNodeLink("ttyS1", pty_.SlavePath());  // hardware answers now
  EXPECT_EQ(LastProbeVerdict("ttyS1", roots), PortVerdict::kNoAnswer) << "nothing probed yet";
  ASSERT_EQ(QualifyPort("ttyS1", roots), PortVerdict::kPort);
  EXPECT_EQ(LastProbeVerdict("ttyS1", roots), PortVerdict::kPort);

  FakeTtyTree other;
  EXPECT_EQ(LastProbeVerdict("ttyS1", other.Roots()), std::nullopt);

  ASSERT_EQ(::unlink((tree_.Base() + "devices/ttyS1/type").c_str()), 0);
  ASSERT_EQ(QualifyPort("ttyS1", roots), PortVerdict::kPort);
  EXPECT_EQ(LastProbeVerdict("ttyS1", roots), std::nullopt) << "no type attribute, no probe";

  ASSERT_EQ(QualifyPort("ttyS0", roots), PortVerdict::kPort);
  ASSERT_EQ(::unlink((tree_.ClassDir() + "ttyS0").c_str()), 0);  // the class entry goes
  ASSERT_EQ(QualifyPort("ttyS0", roots), PortVerdict::kNoDriver);
  EXPECT_EQ(LastProbeVerdict("ttyS0", roots), std::nullopt);
}

// Without the probe a UART is judged by its type attribute alone, its node is never opened
// (ttyS1's /dev/null would fail the probe) and no answer is kept.
TEST_F(SerialPortDecision, WithoutTheProbeAUartIsJudgedByItsType) {
  const PortRoots roots = tree_.Roots();
  FakeTtyTree::WriteFile(tree_.Base() + "devices/ttyS2/type", 0444, "0\n");
  const struct {
    const char* name;
    PortVerdict verdict;
  } rows[] = {
      {"ttyS0", PortVerdict::kPort},
      {"ttyS1", PortVerdict::kPort},      // type 4: a chip the kernel found
      {"ttyS2", PortVerdict::kNoAnswer},  // type 0: an empty slot
      {"ttyUSB0", PortVerdict::kPort},
      {"tty1", PortVerdict::kNoDriver},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QualifyPort(row.name, roots, TerminalProbe::kTypeOnly), row.verdict);
    EXPECT_EQ(LastProbeVerdict(row.name, roots), std::nullopt);
  }
  EXPECT_TRUE(IsSerialPort("ttyS1", roots, TerminalProbe::kTypeOnly));
  EXPECT_FALSE(IsSerialPort("ttyS1", roots));  // the probe finds no terminal there
}

TEST_F(SerialPortDecision, TheDeviceIsClosedAgainOnEveryProbe) {
  for (const char* name : {"ttyS0", "ttyS1", "ttyS2"}) {
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 20; ++i) IsSerialPort(name, tree_.Roots());
    EXPECT_EQ(OpenDescriptorCount(), before) << name;
  }
}

TEST_F(SerialPortDecision, AnswersDoNotDependOnEarlierCalls) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(IsSerialPort("ttyS0", tree_.Roots()));
    EXPECT_FALSE(IsSerialPort("ttyS1", tree_.Roots()));
    EXPECT_TRUE(IsSerialPort("ttyUSB0", tree_.Roots()));
  }
}

// "." and ".." are never ports, even where the paths built from them would pass every test:
// dev/. and dev/.. are directories root may read and write, and class/./device/driver and
// class/../device/driver exist here.
TEST(SerialPortDotNames, AreRejectedBeforeAnyFileTest) {
  FakeTtyTree tree;
  FakeTtyTree::MakeDir(tree.ClassDir() + "device");
  FakeTtyTree::MakeDir(tree.ClassDir() + "device/driver");
  FakeTtyTree::MakeDir(tree.Base() + "device");
  FakeTtyTree::MakeDir(tree.Base() + "device/driver");

  EXPECT_FALSE(IsSerialPort(".", tree.Roots()));
  EXPECT_FALSE(IsSerialPort("..", tree.Roots()));
}

// Directory entries never contain '/'. A name that does is refused even where each path built
// from it leads to something that would pass every test: a real port reached through "./" or
// an extra '/', a port in a subdirectory, and the directories themselves.
TEST(SerialPortPathNames, ANameContainingASlashIsNotAPort) {
  FakeTtyTree tree;
  tree.AddClassEntry("ttyUSB0", Driver::kDirectory);
  tree.AddNodeLink("ttyUSB0", "/dev/null");
  FakeTtyTree::MakeDir(tree.ClassDir() + "sub");
  FakeTtyTree::MakeDir(tree.ClassDir() + "sub/ttyACM0");
  FakeTtyTree::MakeDir(tree.ClassDir() + "sub/ttyACM0/device");
  FakeTtyTree::Symlink(tree.Base() + "drivers/serial",
                       tree.ClassDir() + "sub/ttyACM0/device/driver");
  FakeTtyTree::MakeDir(tree.DevDir() + "sub");
  tree.AddNodeLink("sub/ttyACM0", "/dev/null");
  FakeTtyTree::MakeDir(tree.ClassDir() + "device");
  FakeTtyTree::MakeDir(tree.ClassDir() + "device/driver");
  FakeTtyTree::MakeDir(tree.Base() + "device");
  FakeTtyTree::MakeDir(tree.Base() + "device/driver");

  ASSERT_TRUE(IsSerialPort("ttyUSB0", tree.Roots())) << "the port itself is accepted";
  for (const char* name : {"./ttyUSB0", "/ttyUSB0", "sub/ttyACM0", "./", "../", "/"}) {
    EXPECT_FALSE(IsSerialPort(name, tree.Roots())) << name;
  }
}

// Root passes every access() test, so the node's permissions are checked from a child that
// runs as an unprivileged user. Everything else about these ports would make them accepted.
TEST(SerialPortAccess, NodeMustBeBothReadableAndWritableForTheUser) {
  FakeTtyTree tree;
  struct Row {
    const char* name;
    mode_t permission;  // for the child's user
    bool expected;
  };
  const std::vector<Row> rows = {
      {"ttyUSB0", 0, false},                 // neither
      {"ttyUSB1", S_IROTH, false},           // read only
      {"ttyUSB2", S_IWOTH, false},           // write only
      {"ttyUSB3", S_IROTH | S_IWOTH, true},  // both
  };
  for (const Row& row : rows) {
    tree.AddClassEntry(row.name, Driver::kDirectory);
    tree.AddNodeFile(row.name, ChildPermission(row.permission));
  }

  int expectedMask = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].expected) expectedMask |= 1 << i;
  }
  const int mask = RunUnprivileged([&] {
    int answers = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (IsSerialPort(rows[i].name, tree.Roots())) answers |= 1 << i;
    }
    return answers;
  });
  ASSERT_NE(mask, testing::kCouldNotDropRoot) << "the child could not become user 65534";
  EXPECT_EQ(mask, expectedMask) << "bit i set: row i accepted";
}

// A name may be as long as a directory entry can be (NAME_MAX bytes); a longer one cannot
// name an entry at all. The port named by the first NAME_MAX bytes exists here, so a name
// cut short anywhere on the way to the file system would be taken for it.
TEST(SerialPortBadInput, OverlongNamesAreNotTakenForAShorterPort) {
  FakeTtyTree tree;
  const std::string longest(NAME_MAX, 'a');
  tree.AddClassEntry(longest, Driver::kDirectory);
  tree.AddNodeLink(longest, "/dev/null");

  EXPECT_TRUE(IsSerialPort(longest, tree.Roots())) << "a name of NAME_MAX bytes is a port";
  EXPECT_FALSE(IsSerialPort(longest + "a", tree.Roots()));
  EXPECT_FALSE(IsSerialPort(longest + std::string(PATH_MAX, 'a'), tree.Roots()));
}

}  // namespace
}  // namespace plovik
