#include "facts/file_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "facts/process_table.h"
#include "os/unique_fd.h"
#include "support/fake_device_tree.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeTtyTree;
using testing::PseudoTerminal;

FileLock Lock(LockKind kind, LockMode mode, LockAccess access, pid_t pid, unsigned major,
              unsigned minor, uint64_t inode, uint64_t start = 0,
              std::optional<uint64_t> end = std::nullopt, bool waiting = false) {
  FileLock lock;
  lock.kind = kind;
  lock.mode = mode;
  lock.access = access;
  lock.pid = pid;
  lock.major = major;
  lock.minor = minor;
  lock.inode = inode;
  lock.start = start;
  lock.end = end;
  lock.waiting = waiting;
  return lock;
}

std::string Describe(const std::optional<FileLock>& lock) {
  if (!lock) return "nothing";
  return "kind " + std::to_string(static_cast<int>(lock->kind)) + " mode " +
         std::to_string(static_cast<int>(lock->mode)) + " access " +
         std::to_string(static_cast<int>(lock->access)) + " pid " + std::to_string(lock->pid) +
         " file " + std::to_string(lock->major) + ":" + std::to_string(lock->minor) + ":" +
         std::to_string(lock->inode) + " range " + std::to_string(lock->start) + "-" +
         (lock->end ? std::to_string(*lock->end) : "EOF") + (lock->waiting ? " waiting" : "");
}

using K = LockKind;
using M = LockMode;
using A = LockAccess;

TEST(ParseLockLine, ReadsEveryKindAsTheKernelPrintsIt) {
  const struct {
    const char* line;
    std::optional<FileLock> lock;
  } cases[] = {
      {"1: FLOCK  ADVISORY  WRITE 812 00:05:1234 0 EOF\n",
       Lock(K::kFlock, M::kAdvisory, A::kWrite, 812, 0, 5, 1234)},
      {"2: POSIX  ADVISORY  READ 4242 fe:00:10993759 5 14\n",
       Lock(K::kPosix, M::kAdvisory, A::kRead, 4242, 0xfe, 0, 10993759, 5, 14)},
      {"3: POSIX  MANDATORY WRITE 77 08:01:12 0 EOF",
       Lock(K::kPosix, M::kMandatory, A::kWrite, 77, 8, 1, 12)},
      // A lock on an open file description belongs to no process.
      {"4: OFDLCK ADVISORY  READ -1 fe:00:10993760 0 EOF",
       Lock(K::kOfd, M::kAdvisory, A::kRead, kNoLockPid, 0xfe, 0, 10993760)},
      {"5: ACCESS ADVISORY  READ 9 00:1a:3 0 EOF",
       Lock(K::kAccess, M::kAdvisory, A::kRead, 9, 0, 0x1a, 3)},
      {"6: LEASE  ACTIVE    READ 1500 fd:01:99 0 EOF",
       Lock(K::kLease, M::kActive, A::kRead, 1500, 0xfd, 1, 99)},
      {"7: LEASE  BREAKING  UNLCK 1500 fd:01:99 0 EOF",
       Lock(K::kLease, M::kBreaking, A::kNone, 1500, 0xfd, 1, 99)},
      {"8: LEASE  BREAKER   WRITE 1501 fd:01:99 0 EOF",
       Lock(K::kLease, M::kBreaker, A::kWrite, 1501, 0xfd, 1, 99)},
      {"9: DELEG  ACTIVE    READ 880 fd:01:100 0 EOF",
       Lock(K::kDelegation, M::kActive, A::kRead, 880, 0xfd, 1, 100)},
      {"10: UNKNOWN UNKNOWN  WRITE 3 00:05:7 0 EOF",
       Lock(K::kUnknown, M::kUnknown, A::kWrite, 3, 0, 5, 7)},
      // Older kernels: shared flock locks, and "RW" and "NONE" for the access.
      {"11: FLOCK  MSNFS     RW    12 03:01:44 0 EOF",
       Lock(K::kFlock, M::kShared, A::kReadWrite, 12, 3, 1, 44)},
      {"12: FLOCK  ADVISORY  NONE  12 03:01:44 0 EOF",
       Lock(K::kFlock, M::kAdvisory, A::kNone, 12, 3, 1, 44)},
      // Device numbers beyond two hex digits, and the largest inode a 64-bit kernel prints.
      {"13: FLOCK  ADVISORY  WRITE 1 103:fffff:18446744073709551615 0 EOF",
       Lock(K::kFlock, M::kAdvisory, A::kWrite, 1, 0x103, 0xfffff, 18446744073709551615ull)},
      // Byte ranges past 4 GiB.
      {"14: POSIX  ADVISORY  WRITE 2 fe:00:8 4294967296 9223372036854775806",
       Lock(K::kPosix, M::kAdvisory, A::kWrite, 2, 0xfe, 0, 8, 4294967296ull,
            9223372036854775806ull)},
  };
  for (const auto& c : cases) {
    const std::optional<FileLock> got = ParseLockLine(c.line);
    EXPECT_EQ(got, c.lock) << c.line << "\n  gave " << Describe(got);
  }
}

TEST(ParseLockLine, TellsWaitingRequestsApartAndBearsOddSpacing) {
  const FileLock holder = Lock(K::kFlock, M::kAdvisory, A::kWrite, 2786, 0xfe, 0, 10993758);
  FileLock waiter = holder;
  waiter.pid = 2878;
  waiter.waiting = true;
  const struct {
    const char* line;
    FileLock lock;
  } cases[] = {
      {"5: FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF", holder},
      {"5: -> FLOCK  ADVISORY  WRITE 2878 fe:00:10993758 0 EOF", waiter},
      // A request waiting for a waiter is indented one more place.
      {"5:  -> FLOCK  ADVISORY  WRITE 2878 fe:00:10993758 0 EOF", waiter},
      {"5:\t->\tFLOCK\tADVISORY\tWRITE\t2878\tfe:00:10993758\t0\tEOF\r\n", waiter},
      {"5: FLOCK ADVISORY WRITE 2786 fe:00:10993758 0 EOF", holder},
      {"  5:   FLOCK     ADVISORY WRITE   2786 fe:00:10993758   0 EOF   ", holder},
      {"5: FLOCK  ADVISORY  WRITE 2786 FE:00:10993758 0 EOF", holder},
  };
  for (const auto& c : cases) {
    const std::optional<FileLock> got = ParseLockLine(c.line);
    EXPECT_EQ(got, c.lock) << c.line << "\n  gave " << Describe(got);
  }
}

TEST(ParseLockLine, RefusesBrokenLines) {
  const char* const cases[] = {
      "",
      "\n",
      "5:",
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0",            // no end
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF extra",  // a field too many
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF 7 8",
      "FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF",  // no ID
      "5 FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF",
      "x: FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF",
      "5: -> -> FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF",
      "5: flock  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF",  // the kernel writes capitals
      "5: FLOCK  SOMETIMES  WRITE 2786 fe:00:10993758 0 EOF",
      "5: FLOCK  ADVISORY  SCRIBBLE 2786 fe:00:10993758 0 EOF",
      "5: FLOCK  ADVISORY  WRITE -2 fe:00:10993758 0 EOF",
      "5: FLOCK  ADVISORY  WRITE 99999999999 fe:00:10993758 0 EOF",
      "5: FLOCK  ADVISORY  WRITE gpsd fe:00:10993758 0 EOF",
      "5: POSIX  ADVISORY  WRITE 2786 <none>:0 0 EOF",  // on no inode
      "5: FLOCK  ADVISORY  WRITE 2786 fe:10993758 0 EOF",
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00: 0 EOF",
      "5: FLOCK  ADVISORY  WRITE 2786 fg:00:10993758 0 EOF",
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:-1 0 EOF",
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:18446744073709551616 0 EOF",  // past 64 bits
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:0x10 0 EOF",
      "5: POSIX  ADVISORY  WRITE 2786 fe:00:10993758 -5 EOF",
      "5: POSIX  ADVISORY  WRITE 2786 fe:00:10993758 0 E0F",
      "5: FLOCK  ADVISORY  WRITE 2786 fe:00:10993758 0 EOF\n6: FLOCK",  // two lines in one
  };
  for (const char* line : cases) {
    const std::optional<FileLock> got = ParseLockLine(line);
    EXPECT_EQ(got, std::nullopt) << '"' << line << "\"\n  gave " << Describe(got);
  }
}

TEST(ParseLocks, KeepsTheLinesThatParseInTheirOrder) {
  const std::vector<FileLock> locks = ParseLocks(
      "1: POSIX  ADVISORY  WRITE 2063 fe:00:1673146 0 EOF\n"
      "garbage\n"
      "\n"
      "2: FLOCK  ADVISORY  WRITE 812 00:05:88 0 EOF\n"
      "2: -> FLOCK  ADVISORY  WRITE 813 00:05:88 0 EOF\n"
      "3: FLOCK  ADVISORY  WRITE 9 00:05:");  // cut short, as at a read limit
  ASSERT_EQ(locks.size(), 3u);
  EXPECT_EQ(locks[0].pid, 2063);
  EXPECT_EQ(locks[1].pid, 812);
  EXPECT_EQ(locks[2].pid, 813);
  EXPECT_TRUE(locks[2].waiting);
  EXPECT_EQ(ParseLocks(""), std::vector<FileLock>{});
}

struct stat FileOn(unsigned major, unsigned minor, ino_t inode) {
  struct stat st = {};
  st.st_dev = ::makedev(major, minor);
  st.st_ino = inode;
  // A device node's own number says nothing of where the node is.
  st.st_mode = S_IFCHR | 0660;
  st.st_rdev = ::makedev(188, 0);
  return st;
}

TEST(LockHolders, NamesTheHoldersOfThatFileOnly) {
  const std::vector<FileLock> locks = ParseLocks(
      "1: FLOCK  ADVISORY  WRITE 812 00:05:88 0 EOF\n"
      "1: -> FLOCK  ADVISORY  WRITE 900 00:05:88 0 EOF\n"  // waiting: holds nothing
      "2: POSIX  ADVISORY  READ 500 00:05:88 0 9\n"
      "3: POSIX  ADVISORY  READ 500 00:05:88 10 EOF\n"  // the same process twice: once
      "4: OFDLCK ADVISORY  WRITE -1 00:05:88 0 EOF\n"
      "5: FLOCK  ADVISORY  WRITE 601 00:06:88 0 EOF\n"    // the same inode elsewhere
      "6: FLOCK  ADVISORY  WRITE 602 00:05:89 0 EOF\n"    // another file
      "7: FLOCK  ADVISORY  WRITE 603 bc:00:88 0 EOF\n");  // the device node's own number
  EXPECT_EQ(LockHolders(locks, FileOn(0, 5, 88)), (std::vector<pid_t>{kNoLockPid, 500, 812}));
  EXPECT_EQ(LockHolders(locks, FileOn(0, 7, 88)), std::vector<pid_t>{});
  EXPECT_EQ(LockHolders({}, FileOn(0, 5, 88)), std::vector<pid_t>{});
}

/// A child that takes a lock on `path` with `take` (given the open descriptor), reports it
/// taken, and keeps it until killed; the lock's pid is the child's.
class LockingChild {
 public:
  LockingChild(const std::string& path, bool (*take)(int fd)) {
    int ready[2];
    testing::Check(::pipe(ready) == 0, "pipe");
    pid_ = ::fork();
    testing::Check(pid_ >= 0, "fork");
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd < 0 || !take(fd) || ::write(ready[1], "k", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte;
    ssize_t got;
    while ((got = ::read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    // A child that could not take its lock ends without a word.
    if (got != 1) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;
  ~LockingChild() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  /// The child's pid; -1 when it could not take the lock.
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

bool TakeFlock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }
// The two byte-range locks take ranges of their own: they would conflict otherwise.
bool TakePosixLock(int fd) {
  struct flock range = {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_len = 10;
  return ::fcntl(fd, F_SETLK, &range) == 0;
}
bool TakeOfdLock(int fd) {
  struct flock range = {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 10;
  return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

struct stat StatOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The kernel names the locked file by the file system the node lives on and the node's
// inode, never by the device the node stands for: a terminal on devpts, a file in a tree.
TEST(LockHolders, FindsRealLocksOnANodeByItsFileSystemAndInode) {
  PseudoTerminal pty;
  FakeDeviceTree tree;
  tree.AddNode("ttyUSB0", 0666);
  const std::string file = tree.DevDir() + "ttyUSB0";
  LockingChild gpsd(pty.SlavePath(), TakeFlock);
  LockingChild posix(file, TakePosixLock);
  LockingChild ofd(file, TakeOfdLock);
  ASSERT_GT(gpsd.Pid(), 0);
  ASSERT_GT(posix.Pid(), 0);
  ASSERT_GT(ofd.Pid(), 0);

  const std::optional<std::vector<FileLock>> locks = ReadFileLocks();
  ASSERT_TRUE(locks.has_value()) << "/proc/locks cannot be read";
  const struct stat terminal = StatOf(pty.SlavePath());
  EXPECT_EQ(LockHolders(*locks, terminal), std::vector<pid_t>{gpsd.Pid()});
  EXPECT_EQ(LockHolders(*locks, StatOf(file)), (std::vector<pid_t>{kNoLockPid, posix.Pid()}));
  // Another node of the same terminal is another file, which nobody has locked.
  struct stat twin = terminal;
  twin.st_dev = StatOf(file).st_dev;
  twin.st_ino = StatOf(file).st_ino + 1;
  EXPECT_EQ(LockHolders(*locks, twin), std::vector<pid_t>{});

  // A second flock on the terminal waits behind the first and holds nothing.
  const pid_t waiter = ::fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ::flock(fd, LOCK_EX);
    ::_exit(0);
  }
  bool seenWaiting = false;
  for (int tries = 0; tries < 2000 && !seenWaiting; ++tries) {
    const std::vector<FileLock> now = ReadFileLocks().value_or(std::vector<FileLock>{});
    seenWaiting = std::any_of(now.begin(), now.end(),
                              [&](const FileLock& lock) { return lock.pid == waiter; });
    if (seenWaiting) {
      EXPECT_EQ(LockHolders(now, terminal), std::vector<pid_t>{gpsd.Pid()});
    } else {
      ::usleep(1000);
    }
  }
  ::kill(waiter, SIGKILL);
  ::waitpid(waiter, nullptr, 0);
  EXPECT_TRUE(seenWaiting) << "the waiting request never showed";
}

TEST(ProcessTable, ReadsTheLockTableOnceUnderItsRoot) {
  FakeDeviceTree tree;
  tree.AddNode("ttyUSB0", 0666);
  const struct stat node = StatOf(tree.DevDir() + "ttyUSB0");
  const std::string proc = tree.Base() + "proc/";
  FakeTtyTree::MakeDir(proc);
  char line[128];
  std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE 812 %02x:%02x:%llu 0 EOF\n",
                ::major(node.st_dev), ::minor(node.st_dev),
                static_cast<unsigned long long>(node.st_ino));
  FakeTtyTree::WriteFile(proc + "locks", 0444, line);

  ProcessTable processes(proc);
  EXPECT_EQ(processes.LockHolders(node), std::vector<pid_t>{812});
  // What changes after the first answer does not change the showing's answers.
  FakeTtyTree::WriteFile(proc + "locks", 0444, "");
  EXPECT_EQ(processes.LockHolders(node), std::vector<pid_t>{812});
  EXPECT_EQ(ProcessTable(proc).LockHolders(node), std::vector<pid_t>{});
  EXPECT_EQ(ProcessTable(tree.Base() + "missing/").LockHolders(node), std::vector<pid_t>{});
}

}  // namespace
}  // namespace plovik
