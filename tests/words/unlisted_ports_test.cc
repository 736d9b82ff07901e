#include "words/unlisted_ports.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ports/port_list.h"
#include "ports/port_scan.h"
#include "support/fake_device_tree.h"

namespace plovik {
namespace {

using testing::Check;
using testing::FakeDeviceTree;
using testing::OpenDescriptorCount;
using testing::PseudoTerminal;
using testing::UartShape;
using testing::UsbStrings;
using Lines = std::vector<std::string>;

constexpr uid_t kNobody = 65534;
constexpr gid_t kDialout = 4242;
constexpr gid_t kPlugdev = 4343;

/// Runs `body` in a forked child that, as user and group 65534 with exactly the supplementary
/// `groups`, returns lines; gives those lines back. Needs root to change identity.
Lines RunAs(const std::vector<gid_t>& groups, const std::function<Lines()>& body) {
  int pipeFds[2];
  Check(::pipe(pipeFds) == 0, "pipe");
  UniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);
  const pid_t pid = ::fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    readEnd.Reset();
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0) {
      ::_exit(2);
    }
    std::string out;
    try {
      for (const std::string& line : body()) out += line + '\0';
    } catch (...) {
      ::_exit(3);
    }
    const bool written =
        ::write(writeEnd.Get(), out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(written ? 0 : 4);
  }
  writeEnd.Reset();
  std::string in;
  char buffer[4096];
  for (ssize_t got; (got = ::read(readEnd.Get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    Check(got > 0, "read from child");
    in.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) Check(errno == EINTR, "waitpid");
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "child run");
  Lines lines;
  for (std::size_t start = 0, end; (end = in.find('\0', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(in.substr(start, end - start));
  }
  return lines;
}

/// What a permission line ends with: the command that prints a rule granting access.
std::string AccessPointer(const std::string& name) {
  return "; plovik --explain " + name + " prints a udev rule that grants access";
}

/// The port scan the program makes at its start (and at "scan ports"): it qualifies every
/// class entry, which probes the UARTs.
void ScanOnce(const PortRoots& roots) {
  PortList.emplace();
  ScanPorts(roots);
  PortList.reset();
}

/// Group facts for user "alice" with fixed databases: uid 0 is "root", and `kDialout` is
/// "dialout" listing `members`; other ids are unknown.
GroupFacts FakeFacts(std::vector<std::string> members, std::optional<gid_t> primary,
                     std::vector<gid_t> held) {
  GroupFacts facts;
  facts.userName = "alice";
  facts.primaryGroup = primary;
  facts.processGroups = std::move(held);
  facts.groupById = [members](gid_t gid) -> std::optional<GroupRecord> {
    if (gid == kDialout) return GroupRecord{"dialout", members};
    return std::nullopt;
  };
  facts.userById = [](uid_t uid) -> std::optional<std::string> {
    if (uid == 0) return "root";
    return std::nullopt;
  };
  return facts;
}

// A machine with every kind of TTY that has a driver and a node, seen by a user outside the
// nodes' group: the adapters' nodes are root:dialout, the UARTs differ in what answers.
class UnlistedPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const UsbStrings ftdi{"FT232R USB UART", "FTDI", "A1", "0403", "6001", std::nullopt};
    tree_.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", ftdi);
    Node("ttyUSB0", 0660);
    tree_.AddUsbSerial("ttyUSB2", "1-5", "ftdi_sio", ftdi);
    Node("ttyUSB2", 0600);  // as udev leaves a node it has no rule for
    tree_.AddUsbSerial("ttyUSB1", "1-6", "ftdi_sio", ftdi);  // no node
    tree_.AddCdcAcm("ttyACM0", "1-2", {"Uno", "Arduino", "7", "2341", "0043", std::nullopt});
    Node("ttyACM0", 0666);
    tree_.AddUart("ttyS10", UartShape::kPnp, "0", "0x0", "0");  // empty slot, no access
    Node("ttyS10", 0660);
    tree_.AddUart("ttyS2", UartShape::kPnp, "4", "0x3E8", "4");  // opens, but is no terminal
    Node("ttyS2", 0666);
    tree_.AddUart("ttyS3", UartShape::kPnp, "4", "0x2E8", "3");  // a working UART
    Check(::chmod(pty_.SlavePath().c_str(), 0666) == 0, "chmod pty");
    tree_.Tty().AddNodeLink("ttyS3", pty_.SlavePath());
    tree_.Tty().AddClassEntry("tty1", testing::Driver::kNone);  // a console: no driver
    Node("tty1", 0620);
  }

  void Node(const std::string& name, mode_t mode) {
    tree_.AddNode(name, mode);
    Check(::chown((tree_.DevDir() + name).c_str(), 0, kDialout) == 0, "chown " + name);
  }

  Lines ExplainAs(const std::vector<gid_t>& groups, const GroupFacts& facts) {
    const PortRoots roots = tree_.Roots();
    return RunAs(groups, [&] {
      ScanOnce(roots);
      return ExplainUnlistedPorts(roots, facts);
    });
  }

  PseudoTerminal pty_;
  FakeDeviceTree tree_;
};

struct GroupCase {
  const char* id;
  const char* what;
  std::vector<std::string> members;  ///< of dialout in the group database
  std::optional<gid_t> primary;      ///< the user's group in the password database
  std::vector<gid_t> held;           ///< what the facts say this process holds
  const char* advice;                ///< for ttyUSB0
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.what; }

class UnlistedPortGroups : public UnlistedPorts, public ::testing::WithParamInterface<GroupCase> {};

// The process really holds no group but its own; the facts decide the advice.
TEST_P(UnlistedPortGroups, GiveEachPortItsReason) {
  const GroupCase& c = GetParam();
  const Lines expected = {
      "ttyS2: no hardware answers at this port",
      "ttyS10: no hardware answers at this port",
      std::string("ttyUSB0: no read and write permission (owner root, group dialout, "
                  "-rw-rw----): ") +
          c.advice + AccessPointer("ttyUSB0"),
      "ttyUSB2: no read and write permission (owner root, group dialout, -rw-------): its "
      "group dialout may not read and write it" +
          AccessPointer("ttyUSB2"),
  };
  EXPECT_EQ(ExplainAs({}, FakeFacts(c.members, c.primary, c.held)), expected);
}

const GroupCase kGroupCases[] = {
    {"NotInGroup",
     "neither listed in the group nor holding it",
     {"bob"},
     100,
     {kNobody},
     "sudo adduser alice dialout"},
    {"ListedNotHeld",
     "listed in the group database, not in this login",
     {"bob", "alice"},
     100,
     {kNobody},
     "you were added to dialout after this login: log out and in again"},
    {"PrimaryNotHeld",
     "dialout became the primary group after this login",
     {},
     kDialout,
     {kNobody},
     "you were added to dialout after this login: log out and in again"},
    {"HeldButRefused",
     "holding the group and still refused",
     {"alice"},
     100,
     {kNobody, kDialout},
     "access is refused although you are in dialout"},
};

std::string GroupCaseName(const ::testing::TestParamInfo<GroupCase>& tested) {
  return tested.param.id;
}

INSTANTIATE_TEST_SUITE_P(Facts, UnlistedPortGroups, ::testing::ValuesIn(kGroupCases),
                         GroupCaseName);

TEST_F(UnlistedPorts, UnknownOwnerAndGroupAreShownAsNumbers) {
  GroupFacts facts = FakeFacts({}, 100, {kNobody});
  facts.groupById = [](gid_t) { return std::optional<GroupRecord>(); };
  facts.userById = [](uid_t) { return std::optional<std::string>(); };
  const Lines lines = ExplainAs({}, facts);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2],
            "ttyUSB0: no read and write permission (owner 0, group 4242, -rw-rw----): sudo "
            "adduser alice 4242" +
                AccessPointer("ttyUSB0"));
}

// With the group really held, the adapter opens and drops out of the explanation; the real
// databases know nothing of gid 4242, so it is shown by number.
TEST_F(UnlistedPorts, AUserInTheGroupMissesOnlyWhatTheGroupCannotOpen) {
  const PortRoots roots = tree_.Roots();
  const Lines lines = RunAs({kPlugdev, kDialout}, [&] {
    ScanOnce(roots);
    return ExplainUnlistedPorts(roots);
  });
  const Lines expected = {
      "ttyS2: no hardware answers at this port",
      "ttyS10: no hardware answers at this port",
      "ttyUSB2: no read and write permission (owner root, group 4242, -rw-------): its group "
      "4242 may not read and write it" +
          AccessPointer("ttyUSB2"),
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(UnlistedPorts, RootMissesOnlyTheUartsWithoutHardwareAndClosesWhatItProbed) {
  ScanOnce(tree_.Roots());
  const int before = OpenDescriptorCount();
  const Lines expected = {"ttyS2: no hardware answers at this port",
                          "ttyS10: no hardware answers at this port"};
  EXPECT_EQ(ExplainUnlistedPorts(tree_.Roots(), FakeFacts({}, 0, {0})), expected);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// Each group and owner is looked up once per showing, however many ports share them: a
// look-up may wait on a directory server.
TEST_F(UnlistedPorts, LooksUpEachGroupAndOwnerOncePerShowing) {
  const PortRoots roots = tree_.Roots();
  const Lines lookUps = RunAs({}, [&] {
    ScanOnce(roots);
    std::map<std::string, int> asked;
    GroupFacts facts = FakeFacts({"bob"}, 100, {kNobody});
    facts.groupById = [&asked, groups = facts.groupById](gid_t gid) {
      ++asked["group " + std::to_string(gid)];
      return groups(gid);
    };
    facts.userById = [&asked, users = facts.userById](uid_t uid) {
      ++asked["user " + std::to_string(uid)];
      return users(uid);
    };
    Lines seen = {std::to_string(ExplainUnlistedPorts(roots, facts).size()) + " lines"};
    for (const auto& [what, times] : asked) seen.push_back(what + ": " + std::to_string(times));
    return seen;
  });
  // ttyUSB0 and ttyUSB2 are both root's, in dialout.
  EXPECT_EQ(lookUps, (Lines{"4 lines", "group 4242: 1", "user 0: 1"}));
}

TEST(UnlistedPortsNone, SaySoInOneLine) {
  FakeDeviceTree tree;
  EXPECT_EQ(ExplainUnlistedPorts(tree.Roots()), Lines{"every serial port with a driver is listed"});
  tree.AddCdcAcm("ttyACM0", "1-2", {"Uno", "Arduino", "7", "2341", "0043", std::nullopt});
  tree.AddNode("ttyACM0", 0666);
  tree.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", {});  // no node
  tree.Tty().AddClassEntry("tty1", testing::Driver::kNone);
  tree.AddNode("tty1", 0600);
  EXPECT_EQ(ExplainUnlistedPorts(tree.Roots()), Lines{"every serial port with a driver is listed"});
  // A class directory that is not there offers nothing to explain either.
  EXPECT_EQ(ExplainUnlistedPorts(PortRoots{tree.DevDir(), tree.Base() + "missing/"}),
            Lines{"every serial port with a driver is listed"});
}

TEST(CurrentGroupFacts, ReadsThisProcessAndTheDatabases) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const Lines seen = RunAs({kDialout, kPlugdev}, [] {
    const GroupFacts facts = CurrentGroupFacts();
    // The real group comes first and may repeat among the supplementary ones.
    std::vector<gid_t> held = facts.processGroups;
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::string groups;
    for (gid_t gid : held) groups += std::to_string(gid) + " ";
    const auto root = facts.groupById(0);
    return Lines{groups, root ? root->name : "?", facts.userById(0).value_or("?"),
                 facts.groupById(kDialout) ? "known" : "unknown"};
  });
  EXPECT_EQ(seen, (Lines{"4242 4343 65534 ", "root", "root", "unknown"}));
}

}  // namespace
}  // namespace plovik
