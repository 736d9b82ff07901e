/*
 * Tests how the tooltip names the processes holding a port: lock files in the lock folders, open
 * descriptors found through a proc tree, and entries of the kernel's lock table. Child forks a
 * process that names itself, runs an optional setup such as opening the node, and blocks on a pipe
 * until told to end, so each holder is a real, live pid. The Holders fixture builds one ch341 port
 * with its node and lock folder and calls DescribeHolders with a ProcessTable over the context's
 * proc root. The test's own process is never listed, and one that both opens and locks the port
 * gets one merged line.
 */
#include "words/port_holders.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "facts/process_table.h"
#include "facts/stable_paths.h"
#include "facts/uucp_lock.h"
#include "support/fake_device_tree.h"
#include "words/port_details.h"

namespace plovik {
namespace {

using testing::Check;
using testing::FakeDeviceTree;
using testing::FakeTtyTree;
using testing::PseudoTerminal;
using Lines = std::vector<std::string>;

// ParseLockPid accepts an ASCII pid with padding and at most one trailing line feed, or a
// four-byte binary integer; zero, negative, split, too long or multi-line content gives no pid.
TEST(ParseLockPid, ReadsTheFormsProgramsWrite) {
  int32_t binaryPid = 4242;
  // The int's raw bytes in this machine's byte order, as a binary lock file holds them.
  const std::string binary(reinterpret_cast<const char*>(&binaryPid), sizeof binaryPid);
  int32_t binaryZero = 0;
  const std::string zero(reinterpret_cast<const char*>(&binaryZero), sizeof binaryZero);
  const struct {
    std::string content;
    std::optional<pid_t> pid;
  } cases[] = {
      {"      4242\n", 4242},  // ten characters, right-aligned, line feed
      {"4242\n", 4242},        // no padding
      {"  4242", 4242},        // no line feed
      {"   7", 7},             // four bytes that read as digits are ASCII
      {binary, 4242},          // old UUCP's binary integer
      {zero, std::nullopt},    // binary, but no pid
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"minicom\n", std::nullopt},
      {"     -4242\n", std::nullopt},
      {"         0\n", std::nullopt},
      {"  12 34\n", std::nullopt},
      {"99999999999\n", std::nullopt},
      {"4242\n4243\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseLockPid(c.content), c.pid) << '"' << c.content << '"';
  }
}

/// A child process that waits until it is told to end (or until this process ends). Before
/// waiting it names itself `comm` and runs `setup`; it reports back once that is done.
class Child {
 public:
  // Two pipes: the child closes its end of `ready` once set up, then blocks reading `hold_` until
  // the parent closes the write end.
  explicit Child(const char* comm, const std::function<void()>& setup = nullptr) {
    int ready[2];
    Check(::pipe(ready) == 0, "pipe");
    Check(::pipe(hold_) == 0, "pipe");
    pid_ = ::fork();
    Check(pid_ >= 0, "fork");
    // Child branch: it is killed if the test process dies, and its comm becomes `comm`, the name
    // the holder lines show.
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::prctl(PR_SET_NAME, comm);
      // Setup runs before the ready ends close, so the parent resumes only after, say, the node is
      // open; a setup that calls _exit(3) also closes them and unblocks the parent.
      if (setup) setup();
      ::close(ready[0]);
      ::close(ready[1]);  // end of file tells the parent we are set up
      ::close(hold_[1]);
      char byte;
      // read returns 0 at end of file once the parent closes hold_[1]; only EINTR is retried.
      while (::read(hold_[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte;
    // The parent waits for end of file on `ready`, which comes when the child has closed its copy
    // or exited.
    while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    ::close(hold_[0]);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    Exit();
    Reap();
  }

  pid_t Pid() const { return pid_; }

  /// Tells the child to end, and waits until it has (a zombie until reaped).
  void Exit() {
    // A second call returns at once, because hold_[1] is set to -1 below.
    if (hold_[1] < 0) return;
    ::close(hold_[1]);
    hold_[1] = -1;
    // WNOWAIT waits for the exit but leaves the child a zombie, so its proc entry remains; the
    // zombie case relies on that.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }
  void Reap() {
    Exit();
    // waitpid removes the zombie; reaped_ keeps a later call from waiting on the pid again.
    if (!reaped_) ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

 private:
  pid_t pid_ = -1;
  int hold_[2] = {-1, -1};
  bool reaped_ = false;
};

std::string AsciiLock(pid_t pid) {
  char text[16];
  // Right-aligned in ten characters with a line feed: pid 4242 gives six spaces, "4242" and "\n",
  // the form ParseLockPid's first case reads.
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

class Holders : public ::testing::Test {
 protected:
  // A ch341 port with its node, and the lock folder created so Lock can write into it.
  void SetUp() override {
    tree_.AddUsbSerial("ttyUSB0", "1-4", "ch341",
                       {"USB Serial", std::nullopt, std::nullopt, "1a86", "7523", std::nullopt});
    tree_.AddNode("ttyUSB0", 0666);
    FakeTtyTree::MakeDir(tree_.Tty().LockDir());
  }
  void Lock(const std::string& name, const std::string& content) {
    // Lock files are named LCK.. plus the port's name, e.g. LCK..ttyUSB0.
    FakeTtyTree::WriteFile(tree_.Tty().LockDir() + "LCK.." + name, 0644, content);
  }
  // `links` are the port's other paths; their last components are also lock names, as the by-id
  // test below shows.
  Lines HoldersOf(const std::string& name, const Lines& links = {}) const {
    return HoldersIn(tree_.Facts(), name, links);
  }
  // Static so a test can pass a context it has changed, such as extra lock folders or another proc
  // root.
  static Lines HoldersIn(const FactContext& context, const std::string& name,
                         const Lines& links = {}) {
    ProcessTable processes(context.proc);
    return DescribeHolders(name, links, context, processes);
  }
  std::string Node() const { return tree_.DevDir() + "ttyUSB0"; }

  FakeDeviceTree tree_;
};

// A lock counts only if its pid belongs to a live process other than this one; a zombie, a reaped
// pid, unreadable content and the test's own pid all give no line.
TEST_F(Holders, ALockCountsOnlyWhileItsProcessLives) {
  Child minicom("minicom");
  Child zombie("zombie-term");
  zombie.Exit();  // exited, not yet reaped
  // `gone` is reaped at once, so its pid no longer names a process.
  Child gone("gone-term");
  const pid_t gonePid = gone.Pid();
  gone.Reap();
  const std::string pid = std::to_string(minicom.Pid());

  const struct {
    const char* what;
    std::string content;
    Lines expected;
  } cases[] = {
      {"live process", AsciiLock(minicom.Pid()), {"locked by minicom (pid " + pid + ")"}},
      {"zombie", AsciiLock(zombie.Pid()), {}},
      {"process gone", AsciiLock(gonePid), {}},
      {"garbage", "minicom was here\n", {}},
      {"this process", AsciiLock(::getpid()), {}},
  };
  for (const auto& c : cases) {
    Lock("ttyUSB0", c.content);
    EXPECT_EQ(HoldersOf("ttyUSB0"), c.expected) << c.what;
  }
}

TEST_F(Holders, LocksAreFoundByEveryNameOfThePortOnce) {
  Child minicom("minicom");
  const std::string line = "locked by minicom (pid " + std::to_string(minicom.Pid()) + ")";
  // Given the by-id path, programs lock by its last component.
  const std::string byId = "usb-1a86_USB_Serial-if00-port0";
  Lock(byId, AsciiLock(minicom.Pid()));
  // Without the by-id link among `links`, the lock under the by-id name is not found.
  EXPECT_EQ(HoldersOf("ttyUSB0"), Lines{});
  EXPECT_EQ(HoldersOf("ttyUSB0", {tree_.DevDir() + "serial/by-id/" + byId}), Lines{line});

  // /var/lock linked to /run/lock, and a second lock file of the same process: one line.
  Lock("ttyUSB0", AsciiLock(minicom.Pid()));
  FactContext context = tree_.Facts();
  const std::string alias = tree_.Base() + "varlock/";
  FakeTtyTree::Symlink(tree_.Tty().LockDir(), tree_.Base() + "varlock");
  // The symlinked folder shows the same files as a second lock folder, so the pid appears under
  // two names in two folders and still yields one line.
  context.lockDirs.push_back(alias);
  EXPECT_EQ(HoldersIn(context, "ttyUSB0", {tree_.DevDir() + "serial/by-id/" + byId}), Lines{line});
}

TEST_F(Holders, ALinkInTheLockFolderIsNotFollowed) {
  Child minicom("minicom");
  const std::string elsewhere = tree_.Base() + "elsewhere";
  FakeTtyTree::WriteFile(elsewhere, 0644, AsciiLock(minicom.Pid()));
  FakeTtyTree::Symlink(elsewhere, tree_.Tty().LockDir() + "LCK..ttyUSB0");
  // The lock file is a symlink to a file holding a live pid, and it still yields no line.
  EXPECT_EQ(HoldersOf("ttyUSB0"), Lines{});
}

TEST_F(Holders, ProcessesWithTheNodeOpenAreNamed) {
  // The node is a link to a pseudo-terminal; the child opens the terminal by its own path,
  // so only the device numbers can tie the two together.
  PseudoTerminal pty;
  ::unlink(Node().c_str());
  tree_.Tty().AddNodeLink("ttyUSB0", pty.SlavePath());
  const std::string slave = pty.SlavePath();
  Child picocom("picocom", [&] {
    if (::open(slave.c_str(), O_RDWR | O_NOCTTY) < 0) ::_exit(3);
  });
  Child other("other-term", [&] {
    // `other` holds an unrelated file in the device folder, so an open descriptor alone does not
    // make a holder.
    if (::open((tree_.DevDir() + "tty0").c_str(), O_RDWR | O_CREAT, 0600) < 0) ::_exit(3);
  });
  // This process holds it too, and is never listed.
  UniqueFd own(::open(slave.c_str(), O_RDWR | O_NOCTTY));
  ASSERT_TRUE(own.Valid());
  EXPECT_EQ(HoldersOf("ttyUSB0"),
            Lines{"open in picocom (pid " + std::to_string(picocom.Pid()) + ")"});

  // Open and locked by the same process: one line that says both.
  Lock("ttyUSB0", AsciiLock(picocom.Pid()));
  EXPECT_EQ(HoldersOf("ttyUSB0"),
            Lines{"open in picocom (pid " + std::to_string(picocom.Pid()) + ") and locked by it"});
}

TEST_F(Holders, ARegularFileNodeMatchesByItsInode) {
  const std::string node = Node();
  Child holder("file-holder", [&] {
    if (::open(node.c_str(), O_RDONLY) < 0) ::_exit(3);
  });
  // Another file with the same content and mode is not the node.
  FakeTtyTree::WriteFile(tree_.DevDir() + "copy", 0666);
  Child copyHolder("copy-holder", [&] {
    if (::open((tree_.DevDir() + "copy").c_str(), O_RDONLY) < 0) ::_exit(3);
  });
  EXPECT_EQ(HoldersOf("ttyUSB0"),
            Lines{"open in file-holder (pid " + std::to_string(holder.Pid()) + ")"});
}

// Each pid folder gets an optional comm file and an fd folder of symlinks, all under a fake proc
// root.
TEST_F(Holders, AFakeProcTreeIsReadByItsLinks) {
  const std::string proc = tree_.Base() + "proc/";
  FakeTtyTree::MakeDir(proc);
  const auto process = [&](const std::string& pid, const char* comm,
                           const std::vector<std::pair<std::string, std::string>>& fds) {
    FakeTtyTree::MakeDir(proc + pid);
    if (comm != nullptr)
      FakeTtyTree::WriteFile(proc + pid + "/comm", 0444, std::string(comm) + "\n");
    FakeTtyTree::MakeDir(proc + pid + "/fd");
    for (const auto& [fd, target] : fds) FakeTtyTree::Symlink(target, proc + pid + "/fd/" + fd);
  };
  FakeTtyTree::WriteFile(tree_.Base() + "other", 0644);
  process("100", "picocom", {{"0", "/dev/null"}, {"3", Node()}});
  // bash's links lead to another file and to a path that does not exist; neither is the node.
  process("200", "bash", {{"0", tree_.Base() + "other"}, {"1", tree_.Base() + "gone"}});
  // With no comm to read, pid 300 is listed as "another process".
  process("300", nullptr, {{"5", Node()}});  // no comm to read
  // This process's pid, "self" and the non-numeric "12ab" are skipped, though their links lead to
  // the node.
  process(std::to_string(::getpid()), "plovik", {{"4", Node()}});
  process("self", "plovik", {{"4", Node()}});
  process("12ab", "odd", {{"4", Node()}});
  FakeTtyTree::MakeDir(proc + "400");  // no fd folder
  // The link text spells the node's path, but the target is another file: not a holder.
  FakeTtyTree::Symlink(tree_.Base() + "other", tree_.Base() + "impostor");
  process("500", "impostor", {{"3", tree_.Base() + "impostor"}});

  FactContext context = tree_.Facts();
  context.proc = proc;
  EXPECT_EQ(HoldersIn(context, "ttyUSB0"),
            (Lines{"open in picocom (pid 100)", "open in another process (pid 300)"}));
  struct stat node = {};
  ASSERT_EQ(::stat(Node().c_str(), &node), 0);
  // Holders gives 100 and 300 in that order here; a proc root that does not exist gives none.
  EXPECT_EQ(ProcessTable(proc).Holders(node), (std::vector<pid_t>{100, 300}));
  EXPECT_EQ(ProcessTable(tree_.Base() + "no-proc/").Holders(node), std::vector<pid_t>{});
}

TEST_F(Holders, TheKernelsLockTableNamesWhoLocksTheNode) {
  const std::string proc = tree_.Base() + "proc/";
  FakeTtyTree::MakeDir(proc);
  const auto process = [&](const std::string& pid, const char* comm) {
    FakeTtyTree::MakeDir(proc + pid);
    FakeTtyTree::WriteFile(proc + pid + "/comm", 0444, std::string(comm) + "\n");
  };
  process("100", "picocom");
  FakeTtyTree::MakeDir(proc + "100/fd");
  FakeTtyTree::Symlink(Node(), proc + "100/fd/3");
  process("812", "gpsd");
  process("900", "waiter");
  process("300", "elsewhere");
  struct stat node = {};
  ASSERT_EQ(::stat(Node().c_str(), &node), 0);
  char file[64];
  // The kernel lock table spells a file as major:minor:inode, device numbers in two-digit hex and
  // the inode in decimal, e.g. device 8:1 with inode 1234 as "08:01:1234".
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", ::major(node.st_dev), ::minor(node.st_dev),
                static_cast<unsigned long long>(node.st_ino));
  char other[64];
  std::snprintf(other, sizeof other, "%02x:%02x:%llu", ::major(node.st_dev), ::minor(node.st_dev),
                static_cast<unsigned long long>(node.st_ino + 1));
  const std::string f = file;
  const std::string self = std::to_string(::getpid());
  const std::string gpsd = "1: FLOCK  ADVISORY  WRITE 812 " + f + " 0 EOF\n";
  const std::string picocom = "2: POSIX  ADVISORY  WRITE 100 " + f + " 0 EOF\n";
  const std::string ofd = "3: OFDLCK ADVISORY  WRITE -1 " + f + " 0 EOF\n";
  // A request marked "->" waits and holds nothing; the other lines cover another file, this
  // process and a pid with no proc folder.
  const std::string others =
      "1: -> FLOCK  ADVISORY  WRITE 900 " + f + " 0 EOF\n" +                // waits: holds nothing
      "4: FLOCK  ADVISORY  WRITE 300 " + std::string(other) + " 0 EOF\n" +  // another file
      "5: FLOCK  ADVISORY  WRITE " + self + " " + f + " 0 EOF\n" +          // this process
      "6: FLOCK  ADVISORY  WRITE 4242 " + f + " 0 EOF\n";                   // no name to read
  // An open file description's lock has pid -1, so only this generic line can be said, and only
  // when no named lock stands beside it.
  const std::string unnamed = "locked by a process the kernel does not name";
  const struct {
    const char* what;
    std::string locks;
    Lines expected;
  } cases[] = {
      {"locks of others and one waiting",
       gpsd + picocom + others,
       {"open in picocom (pid 100) and locked by it", "locked by gpsd (pid 812)",
        "locked by another process (pid 4242)"}},
      {"no locks", "", {"open in picocom (pid 100)"}},
      {"an open file description's lock, nobody seen locking",
       ofd,
       {"open in picocom (pid 100)", unnamed}},
      {"an open file description's lock beside a named lock",
       ofd + gpsd,
       {"open in picocom (pid 100)", "locked by gpsd (pid 812)"}},
  };
  FactContext context = tree_.Facts();
  context.proc = proc;
  for (const auto& c : cases) {
    FakeTtyTree::WriteFile(proc + "locks", 0444, c.locks);
    EXPECT_EQ(HoldersIn(context, "ttyUSB0"), c.expected) << c.what;
  }
}

TEST_F(Holders, AnotherUsersLockIsNamedThoughItsDescriptorsAreNot) {
  // Root is needed to run a function as an unprivileged user through RunUnprivileged.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const std::string node = Node();
  Child gpsd("gpsd", [&] {
    const int fd = ::open(node.c_str(), O_RDONLY);
    // The child takes an exclusive flock on the node, which the kernel's lock table shows even to
    // a user who cannot read its descriptors.
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(3);
  });
  const std::string pid = std::to_string(gpsd.Pid());
  // As root both the descriptor and the lock show; as user 65534 only the lock.
  EXPECT_EQ(HoldersOf("ttyUSB0"), Lines{"open in gpsd (pid " + pid + ") and locked by it"});
  const Lines expected{"locked by gpsd (pid " + pid + ")"};
  // The context is built before dropping root, so the unprivileged run reads the same tree.
  const FactContext context = tree_.Facts();
  const int status = testing::RunUnprivileged([&] {
    const Lines seen = HoldersIn(context, "ttyUSB0");
    // Printed so the lines appear in the log; the result comes back only as 0 or 1.
    for (const std::string& line : seen) std::fprintf(stderr, "as 65534: %s\n", line.c_str());
    return seen == expected ? 0 : 1;
  });
  // This status means dropping root failed, so the check below would test nothing.
  ASSERT_NE(status, testing::kCouldNotDropRoot);
  EXPECT_EQ(status, 0) << "another user's lock is not named as expected";
}

TEST_F(Holders, AnotherUsersDescriptorsStayUnseen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const std::string node = Node();
  Child holder("root-holder", [&] {
    if (::open(node.c_str(), O_RDONLY) < 0) ::_exit(3);
  });
  struct stat st = {};
  ASSERT_EQ(::stat(node.c_str(), &st), 0);
  // As user 65534 the root process's table cannot be read: 1 holder seen would fail.
  const int seen =
      testing::RunUnprivileged([&] { return static_cast<int>(ProcessTable().Holders(st).size()); });
  // The count comes back as the run's status, so kCouldNotDropRoot must be told apart from a
  // count.
  ASSERT_NE(seen, testing::kCouldNotDropRoot);
  EXPECT_EQ(seen, 0);
  // As root the same table finds the holder, so the zero above comes from permissions.
  EXPECT_EQ(ProcessTable().Holders(st), std::vector<pid_t>{holder.Pid()});
}

TEST_F(Holders, TheTooltipNeverOpensThePort) {
  Child minicom("minicom");
  Lock("ttyUSB0", AsciiLock(minicom.Pid()));
  tree_.AddById("usb-1a86_USB_Serial-if00-port0", "../../ttyUSB0");
  UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_TRUE(watch.Valid());
  // Watches the node for any open or read while the tooltip and the stable path are computed.
  ASSERT_GE(::inotify_add_watch(watch.Get(), Node().c_str(), IN_OPEN | IN_ACCESS), 0);

  FactContext context = tree_.Facts();
  context.lookup = NoHardwareNames;
  ProcessTable processes(context.proc);
  const Lines tooltip = DescribePort("ttyUSB0", context, processes);
  // The lock line confirms the holders were read, so an empty watch does not come from skipping
  // that work.
  EXPECT_NE(std::find(tooltip.begin(), tooltip.end(),
                      "locked by minicom (pid " + std::to_string(minicom.Pid()) + ")"),
            tooltip.end());
  StablePath("ttyUSB0", tree_.Roots());
  alignas(inotify_event) char buffer[4096];
  // A failed read with EAGAIN means no open or access event reached the watch.
  EXPECT_LT(::read(watch.Get(), buffer, sizeof buffer), 0) << "the node was opened";
  EXPECT_EQ(errno, EAGAIN);
}

}  // namespace
}  // namespace plovik
