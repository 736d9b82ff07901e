#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_temp_dir.h"
#include "watch/check_thread.h"
#include "watch/event_ring.h"
#include "watch/watch_constants.h"
#include "watch_test_support.h"

namespace plovik {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::fakeNow;
using testing::ScopedTempDir;

/// Polls `done` every millisecond for up to ten seconds: the guard against an event that
/// never comes. Says nothing about how fast anything is.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

/// The watcher's body on a directory of the test's choosing, started like the program
/// starts `TCheckThread`. Like the program's, the object and its ring are never freed: the
/// thread is detached and blocks for good once the test is over.
class DirWatcher : public TThread {
 public:
  explicit DirWatcher(std::string path) : path_(std::move(path)) {}

  TEventRing& ring = *new TEventRing();
  std::atomic<pid_t> tid{0};
  std::atomic<bool> returned{false};
  /// The body waits for this before it starts watching.
  std::atomic<bool> go{true};

 protected:
  void Execute() override {
    tid = gettid();
    while (!go.load()) std::this_thread::sleep_for(1ms);
    WatchDirectory(path_, ring, FakeClock);
    returned = true;
  }

 private:
  std::string path_;
};

/// A new watcher, kept reachable for the rest of the run, as the program keeps its threads.
DirWatcher* NewWatcher(const std::string& dir) {
  static auto& all = *new std::vector<DirWatcher*>();
  all.push_back(new DirWatcher(dir));
  return all.back();
}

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

DirWatcher& StartWatcher(const std::string& dir) {
  DirWatcher* watcher = NewWatcher(dir);
  EXPECT_TRUE(watcher->Start(kWorkerStackSize));
  EXPECT_TRUE(WaitFor([&] { return watcher->tid.load() != 0 && BlockedInSelect(watcher->tid); }))
      << "the watcher never settled into its wait";
  return *watcher;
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

TEST(WatchDirectory, QueuesCreationsAndDeletionsWithTheirDueTimes) {
  ScopedTempDir dir;
  fakeNow = 7000;
  DirWatcher& watcher = StartWatcher(dir.path().string());

  const std::string node = dir.root() + "ttyUSB0";
  CreateFile(node);
  ASSERT_EQ(::unlink(node.c_str()), 0);
  ASSERT_EQ(::mkdir((dir.root() + "serial").c_str(), 0700), 0);

  std::vector<DeviceEvent> got = TakeAtLeast(watcher.ring, 3);
  EXPECT_EQ(got, (std::vector<DeviceEvent>{{"ttyUSB0", 0x100, 7100},
                                           {"ttyUSB0", 0x200, 7000},
                                           {"serial", kIsDir | 0x100, 7100}}));
  EXPECT_FALSE(watcher.returned.load());
}

TEST(WatchDirectory, ASignalDuringTheWaitDoesNotEndTheWatcher) {
  ScopedTempDir dir;
  fakeNow = 100;
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait fails with EINTR
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  DirWatcher& watcher = StartWatcher(dir.path().string());
  const pid_t tid = watcher.tid.load();
  ASSERT_EQ(syscall(SYS_tgkill, getpid(), tid, SIGUSR1), 0);
  // Once the kernel has delivered it, the wait it interrupted has failed with EINTR. (A
  // sanitizer runtime may hold the handler itself back, so the handler is not what we
  // wait for.)
  ASSERT_TRUE(WaitFor([&] { return !SignalPending(tid, SIGUSR1); }));
  EXPECT_TRUE(WaitFor([&] { return watcher.returned.load() || BlockedInSelect(tid); }));
  EXPECT_FALSE(watcher.returned.load()) << "an interrupted wait ended the watcher";

  CreateFile(dir.root() + "ttyS4");
  EXPECT_EQ(TakeAtLeast(watcher.ring, 1), (std::vector<DeviceEvent>{{"ttyS4", 0x100, 200}}));
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(WatchDirectory, AFullRingLeavesLaterEventsWithTheKernelAndLosesNone) {
  ScopedTempDir dir;
  fakeNow = 0;
  DirWatcher& watcher = StartWatcher(dir.path().string());
  constexpr int kFiles = 45;
  for (int i = 0; i < kFiles; ++i) CreateFile(dir.root() + "f" + std::to_string(100 + i));

  ASSERT_TRUE(WaitFor([&] { return watcher.ring.Pending() == kRingSize - 1; }));
  std::vector<DeviceEvent> got = TakeAtLeast(watcher.ring, kFiles);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_EQ(got[static_cast<std::size_t>(i)],
              (DeviceEvent{"f" + std::to_string(100 + i), 0x100, 100}));
  }
}

TEST(WatchDirectory, EndsAtOnceWhenNoInotifyInstanceCanBeHad) {
  ScopedTempDir dir;
  DirWatcher* watcher = NewWatcher(dir.path().string());
  watcher->go = false;
  ASSERT_TRUE(watcher->Start(kWorkerStackSize));
  // Leave no descriptor free, so inotify_init fails with EMFILE. Only the watcher runs
  // while the limit is down (sanitizer runtimes need descriptors of their own).
  const int lowestFree = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit saved = {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  watcher->go = true;
  const bool ended = WaitFor([&] { return watcher->returned.load(); });
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_TRUE(ended) << "the watcher went on without an inotify descriptor";
  CreateFile(dir.root() + "ttyUSB0");
  EXPECT_EQ(watcher->ring.Pending(), 0);
}

}  // namespace
}  // namespace plovik
