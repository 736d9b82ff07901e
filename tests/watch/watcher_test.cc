#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_tty_tree.h"
#include "support/scoped_temp_dir.h"
#include "support/wait_for.h"
#include "watch/check_thread.h"
#include "watch/event_ring.h"
#include "watch/watch_constants.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using namespace std::chrono_literals;
using testing::Driver;
using testing::FakeClock;
using testing::fakeNow;
using testing::FakeTtyTree;
using testing::ScopedTempDir;
using testing::WaitFor;

/// The watcher's body on a tree of the test's choosing, started like the program starts
/// `TCheckThread`. Like the program's, the object and its ring are never freed (the thread
/// is detached); unlike the program's, it is asked to stop when its test ends.
class DirWatcher : public TThread {
 public:
  explicit DirWatcher(PortRoots roots) : roots_(std::move(roots)) {
    context.clock = FakeClock;
    context.pollPeriod = std::chrono::milliseconds(20);
    context.err = said_;
    context.stop = stopSource.get_token();
  }

  TEventRing& ring = *new TEventRing();
  std::atomic<pid_t> tid{0};
  std::atomic<bool> returned{false};
  /// Runs on the watcher's thread before the body, to take away what the body needs.
  std::function<void()> before;
  /// What the body is given; set before `Start`.
  WatchContext context;
  std::stop_source stopSource;

  /// Everything the body has written on its error stream so far.
  std::string Said() const {
    std::string text;
    char chunk[512];
    ssize_t n = 0;
    // Read through the descriptor, at offsets of our own, so the writer's FILE is not
    // touched from this thread.
    while ((n = ::pread(::fileno(said_), chunk, sizeof chunk, static_cast<off_t>(text.size()))) >
           0) {
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }

 protected:
  void Execute() override {
    tid = gettid();
    if (before) before();
    WatchDirectory(roots_, ring, context);
    returned = true;
  }

 private:
  PortRoots roots_;
  std::FILE* said_ = std::tmpfile();
};

/// A new watcher, kept reachable for the rest of the run, as the program keeps its threads.
DirWatcher* NewWatcher(const PortRoots& roots) {
  static auto& all = *new std::vector<DirWatcher*>();
  all.push_back(new DirWatcher(roots));
  return all.back();
}

/// A started watcher, stopped when the test is done with it: asked to stop, woken from
/// its wait on the watch by an entry made and removed in the watched directory (a polling
/// watcher looks at the request after its pass), and waited for. Declare it after the tree
/// it watches, so the tree is still there meanwhile.
class RunningWatcher {
 public:
  RunningWatcher(DirWatcher& watcher, std::string dir) : watcher_(watcher), dir_(std::move(dir)) {}
  RunningWatcher(const RunningWatcher&) = delete;
  RunningWatcher& operator=(const RunningWatcher&) = delete;
  ~RunningWatcher() {
    watcher_.stopSource.request_stop();
    const std::string poke = dir_ + ".stop";
    const int fd = ::open(poke.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    ::unlink(poke.c_str());
    EXPECT_TRUE(WaitFor([this] { return watcher_.returned.load(); }))
        << "the watcher did not stop when asked";
  }

  DirWatcher* operator->() const { return &watcher_; }

 private:
  DirWatcher& watcher_;
  std::string dir_;
};

/// True while thread `tid` of this process sits in select (or pselect6), read from
/// /proc: the watch has been added by then.
bool BlockedInSelect(pid_t tid) {
  const long nr = testing::BlockingSyscall(tid);
#ifdef SYS_select
  if (nr == SYS_select) return true;
#endif
  return nr == SYS_pselect6;
}

/// True while `signal` is pending for thread `tid` of this process (not yet delivered).
bool SignalPending(pid_t tid, int signal) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) == 0) {
      const unsigned long long pending = std::stoull(line.substr(7), nullptr, 16);
      return (pending >> (signal - 1) & 1u) != 0;
    }
  }
  return false;
}

bool BlockedInSleep(pid_t tid) {
  const long nr = testing::BlockingSyscall(tid);
  return nr == SYS_clock_nanosleep || nr == SYS_nanosleep;
}

RunningWatcher StartWatcher(const PortRoots& roots, std::function<void()> before = {},
                            bool (*settled)(pid_t) = BlockedInSelect,
                            WatchOpener openWatch = WatchWithInotify, ClockFn clock = FakeClock) {
  DirWatcher* watcher = NewWatcher(roots);
  watcher->before = std::move(before);
  watcher->context.openWatch = openWatch;
  watcher->context.clock = clock;
  EXPECT_TRUE(watcher->Start(kWorkerStackSize));
  EXPECT_TRUE(WaitFor([&] { return watcher->tid.load() != 0 && settled(watcher->tid); }))
      << "the watcher never settled into its wait";
  return RunningWatcher(*watcher, roots.dev);
}

void CreateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0) << path;
  ::close(fd);
}

std::vector<DeviceEvent> TakeAtLeast(TEventRing& ring, std::size_t count) {
  std::vector<DeviceEvent> taken;
  WaitFor([&] {
    while (const DeviceEvent* e = ring.Oldest()) {
      taken.push_back(*e);
      ring.ConsumeOldest();
    }
    return taken.size() >= count;
  });
  return taken;
}

constexpr int32_t kIsDir = 0x40000000;

/// A tree whose class directory has an entry for each of `ports`.
void AddClassEntries(FakeTtyTree& tree, std::initializer_list<std::string> ports) {
  for (const std::string& name : ports) tree.AddClassEntry(name, Driver::kDirectory);
}

TEST(WatchDirectory, QueuesCreationsAttributeChangesAndDeletionsWithTheirDueTimes) {
  FakeTtyTree tree;
  AddClassEntries(tree, {"ttyUSB0", "serial"});
  fakeNow = 7000;
  RunningWatcher watcher = StartWatcher(tree.Roots());

  const std::string node = tree.DevDir() + "ttyUSB0";
  CreateFile(node);
  ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
  ASSERT_EQ(::unlink(node.c_str()), 0);
  ASSERT_EQ(::mkdir((tree.DevDir() + "serial").c_str(), 0700), 0);

  std::vector<DeviceEvent> got = TakeAtLeast(watcher->ring, 4);
  EXPECT_EQ(got, (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, 7100},
                                           {"ttyUSB0", 0x4, 7100},
                                           {"ttyUSB0", 0x200, 7000},
                                           {"serial", kIsDir | 0x100, 7100}}));
  EXPECT_FALSE(watcher->returned.load());
  EXPECT_EQ(watcher->Said(), "") << "a watch that works says nothing";
}

TEST(WatchDirectory, ASignalDuringTheWaitDoesNotEndTheWatcher) {
  FakeTtyTree tree;
  AddClassEntries(tree, {"ttyS4"});
  fakeNow = 100;
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait fails with EINTR
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  RunningWatcher watcher = StartWatcher(tree.Roots());
  const pid_t tid = watcher->tid.load();
  ASSERT_EQ(syscall(SYS_tgkill, getpid(), tid, SIGUSR1), 0);
  // Once the kernel has delivered it, the wait it interrupted has failed with EINTR. (A
  // sanitizer runtime may hold the handler itself back, so the handler is not what we
  // wait for.)
  ASSERT_TRUE(WaitFor([&] { return !SignalPending(tid, SIGUSR1); }));
  EXPECT_TRUE(WaitFor([&] { return watcher->returned.load() || BlockedInSelect(tid); }));
  EXPECT_FALSE(watcher->returned.load()) << "an interrupted wait ended the watcher";

  CreateFile(tree.DevDir() + "ttyS4");
  EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyS4", 0x100, 200}}));
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(WatchDirectory, AFullRingLeavesLaterEventsWithTheKernelAndLosesNone) {
  FakeTtyTree tree;
  constexpr int kFiles = 45;
  for (int i = 0; i < kFiles; ++i)
    tree.AddClassEntry(testing::Numbered("f", 100 + i), Driver::kDirectory);
  fakeNow = 0;
  RunningWatcher watcher = StartWatcher(tree.Roots());
  for (int i = 0; i < kFiles; ++i) CreateFile(tree.DevDir() + testing::Numbered("f", 100 + i));

  ASSERT_TRUE(WaitFor([&] { return testing::Pending(watcher->ring) == kRingSize - 1; }));
  std::vector<DeviceEvent> got = TakeAtLeast(watcher->ring, kFiles);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(got[static_cast<std::size_t>(i)],
              (DeviceEvent{testing::Numbered("f", 100 + i), 0x100, 100}));
  }
}

// Thousands of events of names without a class entry (udev, device-mapper, loop devices)
// queue nothing, so a port behind them is not held back, and nothing about ports is lost
// or reordered: not even the deletion of a port whose class entry went first.
TEST(WatchDirectory, AStormOfUnrelatedEventsQueuesNothingInFrontOfPorts) {
  FakeTtyTree tree;
  AddClassEntries(tree, {"ttyS0", "ttyUSB3", "ttyACM9"});
  tree.AddNodeFile("ttyS0", 0660);
  fakeNow = 500;
  RunningWatcher watcher = StartWatcher(tree.Roots());
  // Known to the watcher from its start; without a class entry from here on.
  ASSERT_EQ(::unlink((tree.ClassDir() + "ttyS0").c_str()), 0);

  constexpr int kStorm = 2500;
  const std::string node = tree.DevDir() + "ttyUSB3";
  for (int i = 0; i < kStorm; ++i) CreateFile(tree.DevDir() + "dm-" + std::to_string(i));
  CreateFile(node);
  for (int i = 0; i < kStorm; ++i) {
    ASSERT_EQ(::unlink((tree.DevDir() + "dm-" + std::to_string(i)).c_str()), 0);
  }
  ASSERT_EQ(::chmod(node.c_str(), 0666), 0);
  ASSERT_EQ(::unlink((tree.DevDir() + "ttyS0").c_str()), 0);
  ASSERT_EQ(::unlink(node.c_str()), 0);
  CreateFile(tree.DevDir() + "ttyACM9");

  EXPECT_EQ(TakeAtLeast(watcher->ring, 5), (std::vector<DeviceEvent>{{"ttyUSB3", 0x100, 600},
                                                                     {"ttyUSB3", 0x4, 600},
                                                                     {"ttyS0", 0x200, 500},
                                                                     {"ttyUSB3", 0x200, 500},
                                                                     {"ttyACM9", 0x100, 600}}));
}

// The watch descriptor fails for good after the watcher started waiting on it: the watcher
// goes on by polling, and first asks for one rebuild of the list, since what changed
// meanwhile is not known.
TEST(WatchDirectory, FallsOverToPollingWhenItsDescriptorFails) {
  const struct {
    const char* what;
    WatchOpener open;
    const char* reason;
  } cases[] = {
      // Readable for select, but every read fails (EISDIR).
      {"reads fail",
       [](const std::string& path) {
         return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
       },
       "read: Is a directory"},
      // Readable for select, and every read is at its end.
      {"reads find the end",
       [](const std::string&) {
         int fds[2];
         if (::pipe2(fds, O_CLOEXEC) != 0) return UniqueFd();
         ::close(fds[1]);
         return UniqueFd(fds[0]);
       },
       "read: end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTtyTree tree;
    AddClassEntries(tree, {"ttyUSB0"});
    fakeNow = 4000;
    RunningWatcher watcher = StartWatcher(tree.Roots(), {}, BlockedInSleep, c.open);
    EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"", 0x4000, 4000}}));
    EXPECT_EQ(watcher->Said(), "plovik: the watch on " + tree.DevDir() + " ended (" + c.reason +
                                   "); polling it every 20 ms instead\n");

    tree.AddNodeFile("ttyUSB0", 0600);
    EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, 4100}}));
    ASSERT_EQ(::unlink((tree.DevDir() + "ttyUSB0").c_str()), 0);
    EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyUSB0", 0x200, 4000}}));
    EXPECT_TRUE(WaitFor([&] { return BlockedInSleep(watcher->tid); }));
    EXPECT_FALSE(watcher->returned.load());
  }
}

/// A clock that throws while `clockFailures` is above 0, counting it down, and reads the
/// fake clock otherwise.
std::atomic<int> clockFailures{0};
int64_t FailingClock() {
  if (clockFailures.fetch_sub(1) > 0) throw std::runtime_error("clock broke");
  clockFailures = 0;
  return fakeNow.load();
}

// An error raised inside the watch (here by the clock, at the first event) ends it: the
// watcher says so and goes on by polling, after asking for one rebuild of the list. When
// polling fails too, it says that it stopped, and ends.
TEST(WatchDirectory, AnErrorInsideTheWatchFallsOverToPollingAndSaysSo) {
  const struct {
    const char* what;
    int failures;
    bool stops;
  } cases[] = {
      {"the clock fails once", 1, false},
      {"the clock keeps failing", 1 << 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTtyTree tree;
    AddClassEntries(tree, {"ttyUSB0", "ttyUSB1"});
    fakeNow = 6000;
    clockFailures = 0;
    RunningWatcher watcher =
        StartWatcher(tree.Roots(), {}, BlockedInSelect, WatchWithInotify, FailingClock);
    clockFailures = c.failures;

    tree.AddNodeFile("ttyUSB0", 0600);
    const std::string ended = "plovik: the watch on " + tree.DevDir() +
                              " ended (clock broke); polling it every 20 ms instead\n";
    if (c.stops) {
      ASSERT_TRUE(WaitFor([&] { return watcher->returned.load(); }));
      EXPECT_EQ(watcher->Said(), ended +
                                     "plovik: the device watcher stopped (clock broke); the "
                                     "list now changes only on \"scan ports\"\n");
      EXPECT_EQ(testing::Pending(watcher->ring), 0);
      clockFailures = 0;
      continue;
    }
    EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"", 0x4000, 6000}}));
    EXPECT_EQ(watcher->Said(), ended);
    tree.AddNodeFile("ttyUSB1", 0600);
    EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyUSB1", 0x100, 6100}}));
    EXPECT_FALSE(watcher->returned.load());
  }
}

TEST(WatchWithInotify, GivesACloseOnExecDescriptor) {
  ScopedTempDir dir;
  UniqueFd inotify = WatchWithInotify(dir.path().string());
  ASSERT_TRUE(inotify.Valid());
  EXPECT_NE(::fcntl(inotify.Get(), F_GETFD) & FD_CLOEXEC, 0);
}

/// The limit of inotify instances a user may hold, or -1 when it cannot be read.
long MaxUserInstances() {
  std::ifstream limit("/proc/sys/fs/inotify/max_user_instances");
  long value = -1;
  return limit >> value ? value : -1;
}

/// Raises this process's soft limit of open descriptors to at least `wanted` (within the hard
/// limit) for its lifetime.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(long wanted) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit raised = saved_;
    if (raised.rlim_cur < static_cast<rlim_t>(wanted)) {
      raised.rlim_cur = std::min(static_cast<rlim_t>(wanted), raised.rlim_max);
    }
    raised_ =
        ::setrlimit(RLIMIT_NOFILE, &raised) == 0 && raised.rlim_cur >= static_cast<rlim_t>(wanted);
  }
  /// Whether the limit now reaches `wanted`.
  bool Raised() const { return raised_; }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit saved_{};
  bool raised_ = false;
};

// A user who holds every inotify instance allowed, as a desktop full of editors and file
// managers may: the watcher then compares the directory with itself each period.
TEST(WatchDirectory, PollsTheDirectoryWhenNoInotifyInstanceCanBeHad) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const long limit = MaxUserInstances();
  if (limit < 0 || limit > 4096) GTEST_SKIP() << "inotify instance limit " << limit;

  FakeTtyTree tree;
  AddClassEntries(tree, {"ttyUSB0", "ttyS1"});
  fakeNow = 3000;
  std::atomic<int> initError{0};
  // On the watcher's thread only: become a user of its own (the raw call changes this
  // thread's credentials, not the process's) and use up that user's instances, as another
  // program of the same user would. They are handed back when the test ends, so the tests
  // after it in this process get descriptors as usual.
  // The process's own descriptor limit should not end the loop before the user's limit does
  // (both fail with EMFILE); where the hard limit is lower, running out of descriptors is
  // what keeps inotify away.
  const DescriptorLimit roomy(limit + 256);
  std::vector<UniqueFd> instances;
  auto useUpInstances = [&initError, &instances] {
    if (syscall(SYS_setresuid, 64998, 64998, 64998) != 0) return;
    for (int fd; (fd = inotify_init()) >= 0;) instances.emplace_back(fd);
    initError = errno;
  };
  RunningWatcher watcher = StartWatcher(tree.Roots(), useUpInstances, BlockedInSleep);
  ASSERT_EQ(initError.load(), EMFILE) << "the instances were not used up";
  if (roomy.Raised()) {
    ASSERT_EQ(static_cast<long>(instances.size()), limit) << "stopped short of the user's limit";
  }
  EXPECT_FALSE(watcher->returned.load());
  EXPECT_EQ(watcher->Said(), "plovik: cannot watch " + tree.DevDir() +
                                 " through inotify; polling it every 20 ms instead\n");

  // One change at a time, each taken before the next, so each lands in a pass of its own.
  const std::string node = tree.DevDir() + "ttyUSB0";
  tree.AddNodeFile("ttyUSB0", 0600);
  EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, 3100}}));
  ASSERT_EQ(::chmod(node.c_str(), 0666), 0);
  EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyUSB0", 0x4, 3100}}));
  ASSERT_EQ(::unlink(node.c_str()), 0);
  EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyUSB0", 0x200, 3000}}));

  // Polling goes through the same filter: the unrelated node is not queued.
  tree.AddNodeFile("sda1", 0600);
  tree.AddNodeFile("ttyS1", 0600);
  EXPECT_EQ(TakeAtLeast(watcher->ring, 1), (std::vector<DeviceEvent>{{"ttyS1", 0x100, 3100}}));
  // And it sleeps in the kernel between passes rather than spinning.
  EXPECT_TRUE(WaitFor([&] { return BlockedInSleep(watcher->tid); }));
  EXPECT_FALSE(watcher->returned.load());
}

}  // namespace
}  // namespace plovik
