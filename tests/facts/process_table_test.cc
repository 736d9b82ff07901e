#include "facts/process_table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "os/unique_fd.h"
#include "support/fake_usb_bus.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;
using testing::FakeTtyTree;
using testing::FakeUsbBus;

struct stat StatOf(const std::string& path) {
  struct stat node = {};
  EXPECT_EQ(::stat(path.c_str(), &node), 0) << path;
  return node;
}

TEST(ProcessTable, MatchesDescriptorsByTheFileNotByTheLinkText) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  bus.AddProcess(40, "brltty");
  // Another spelling of /dev/null is still /dev/null: a device node matches by its number.
  bus.AddOpenFile(40, 0, "/dev/../dev/null");
  bus.AddProcess(41, "brltty");  // its descriptors cannot be read
  ProcessTable processes(bus.Facts().proc);
  EXPECT_EQ(processes.Holds(40, StatOf("/dev/null")), Holding::kHolds);
  EXPECT_EQ(processes.Holds(40, StatOf("/dev/zero")), Holding::kHoldsNot);
  EXPECT_EQ(processes.Holds(41, StatOf("/dev/null")), Holding::kCannotTell);
  EXPECT_EQ(processes.Holds(42, StatOf("/dev/null")), Holding::kCannotTell);  // not listed
  EXPECT_EQ(processes.FindNamed("brltty"), 40);
  EXPECT_EQ(processes.FindNamed("init"), std::nullopt);
}

// A descriptor table that opens but fails when read, as that of a process that ends while
// it is read: the table's link in the fake /proc leads to a directory removed since it was
// opened, whose reads fail with ENOENT.
TEST(ProcessTable, ATableThatFailsWhenReadCannotTell) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  bus.AddProcess(77, "picocom");
  const std::string removed = tree.Base() + "removed";
  FakeTtyTree::MakeDir(removed);
  UniqueFd held(::open(removed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(held.Valid());
  ASSERT_EQ(::rmdir(removed.c_str()), 0);
  FakeTtyTree::Symlink("/proc/self/fd/" + std::to_string(held.Get()), bus.Facts().proc + "77/fd");

  ProcessTable processes(bus.Facts().proc);
  EXPECT_EQ(processes.Holds(77, StatOf("/dev/null")), Holding::kCannotTell);
  EXPECT_EQ(processes.Holders(StatOf("/dev/null")), std::vector<pid_t>{});
}

TEST(ProcessTable, ReadsEachTableAndNameOnce) {
  FakeDeviceTree tree;
  FakeUsbBus bus(tree);
  bus.AddProcess(10, "minicom");
  bus.AddOpenFile(10, 3, "/dev/null");
  ProcessTable processes(bus.Facts().proc);
  EXPECT_EQ(processes.Pids(), std::vector<pid_t>{10});
  EXPECT_EQ(processes.Holders(StatOf("/dev/null")), std::vector<pid_t>{10});
  EXPECT_EQ(processes.Name(10), "minicom");
  // What changes after the first answer does not change the showing's answers.
  std::filesystem::remove_all(bus.Facts().proc + "10");
  EXPECT_EQ(processes.Holders(StatOf("/dev/null")), std::vector<pid_t>{10});
  EXPECT_EQ(processes.Name(10), "minicom");
  // A process started after the listing is not asked about.
  bus.AddProcess(11, "cu");
  bus.AddOpenFile(11, 3, "/dev/null");
  EXPECT_EQ(processes.Pids(), std::vector<pid_t>{10});
  EXPECT_EQ(processes.Holds(11, StatOf("/dev/null")), Holding::kCannotTell);
}

TEST(ProcessTable, SeesThisMachinesProcessesButNotItself) {
  // A child of ours holding a pipe end: found in the real /proc; this process, which holds
  // the other end as well, is left out.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) ::pause();
  }
  const struct stat pipe = [&] {
    struct stat st = {};
    ::fstat(readEnd.Get(), &st);
    return st;
  }();
  ProcessTable processes;
  const std::vector<pid_t> holders = processes.Holders(pipe);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(holders, std::vector<pid_t>{child});
  EXPECT_EQ(processes.Holds(::getpid(), pipe), Holding::kHolds);
}

TEST(ProcessTable, NoTableToReadListsNobody) {
  FakeDeviceTree tree;
  ProcessTable processes(tree.Base() + "missing/");
  EXPECT_EQ(processes.Pids(), std::vector<pid_t>{});
  EXPECT_EQ(processes.FindNamed("brltty"), std::nullopt);
  EXPECT_EQ(processes.Holders(StatOf("/dev/null")), std::vector<pid_t>{});
}

}  // namespace
}  // namespace plovik
