// CanonicalPath resolves through /proc/self/fd, and through realpath() where /proc is not
// mounted; both ways must give the same answers.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "facts/sysfs_attributes.h"
#include "support/scoped_temp_dir.h"

namespace plovik {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTempDir;

/// A small sysfs-like tree: a device directory reached through a chain of relative and
/// absolute links, as class entries reach their devices.
class CanonicalPathTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary directory itself may sit behind a link (/tmp on some systems).
    root_ = fs::canonical(dir_.path()).string();
    fs::create_directories(root_ + "/devices/pci0/usb1/1-4/1-4:1.0/ttyUSB0");
    fs::create_directories(root_ + "/class/tty");
    fs::create_directory_symlink("../../devices/pci0/usb1/1-4/1-4:1.0/ttyUSB0",
                                 root_ + "/class/tty/ttyUSB0");
    fs::create_directory_symlink(root_ + "/class/tty/ttyUSB0", root_ + "/alias");
    fs::create_symlink("nowhere", root_ + "/dangling");
  }

  struct Case {
    std::string path;
    std::optional<std::string> resolved;
  };

  std::vector<Case> Cases() const {
    const std::string device = root_ + "/devices/pci0/usb1/1-4/1-4:1.0/ttyUSB0";
    return {
        {root_ + "/class/tty/ttyUSB0", device},  // relative link
        {root_ + "/alias", device},              // absolute link to a link
        {root_ + "/class/tty/ttyUSB0/..", root_ + "/devices/pci0/usb1/1-4/1-4:1.0"},
        {root_ + "/class/tty/ttyUSB0/../../1-4:1.0", root_ + "/devices/pci0/usb1/1-4/1-4:1.0"},
        {root_ + "/class//tty/./", root_ + "/class/tty"},  // no link at all
        {root_ + "/dangling", std::nullopt},
        {root_ + "/class/tty/ttyUSB1", std::nullopt},
        {root_ + "/class/tty/ttyUSB0/missing/..", std::nullopt},
    };
  }

  ScopedTempDir dir_;
  std::string root_;
};

TEST_F(CanonicalPathTree, ResolvesEveryLinkThroughProc) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(CanonicalPath(c.path), c.resolved) << c.path;
  }
}

TEST_F(CanonicalPathTree, ResolvesTheSameWithoutProc) {
  // A child in a mount namespace of its own hides /proc under an empty tmpfs, then reports
  // each result that differs on a pipe.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    auto say = [&](const std::string& line) {
      const std::string text = line + "\n";
      (void)!::write(report[1], text.data(), text.size());
    };
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      say(std::string("skip: cannot hide /proc: ") + std::strerror(errno));
      ::_exit(0);
    }
    if (fs::exists("/proc/self/fd")) say("/proc is still there");
    for (const Case& c : Cases()) {
      const std::optional<std::string> got = CanonicalPath(c.path);
      if (got != c.resolved) say(c.path + " gave " + got.value_or("nothing"));
    }
    ::_exit(0);
  }
  ::close(report[1]);
  std::string output;
  char buffer[512];
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    ASSERT_GT(got, 0);
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  if (output.starts_with("skip:")) GTEST_SKIP() << output;
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace plovik
