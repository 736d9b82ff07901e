/*
 * Tests SecureStandardDescriptors by forking one child per case, because each case closes the
 * process's own descriptors 0, 1 or 2. Each child closes the case's descriptors and calls the
 * function with either kNullDevice or a path in a temporary directory that does not exist. It then
 * checks which descriptors were filled and reports an Outcome through its exit status. The parent
 * waits for each child and expects kAsExpected. Descriptor counts come from listing /proc/self/fd
 * before and after the call.
 */
#include "app/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/scoped_temp_dir.h"

namespace plovik {
namespace {

// What a child reports back through its exit status.
enum Outcome {
  // Distinct nonzero codes let a failing exit status name the check that failed.
  kAsExpected = 0,
  kWrongResult = 10,
  kNotNullDevice = 11,
  kFilledAnyway = 12,
  kOpenedExtra = 13,
};

// Compares device numbers, so any node for the same character device as /dev/null passes.
bool IsNullDevice(int fd) {
  struct stat held;
  struct stat null;
  return fstat(fd, &held) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(held.st_mode) &&
         held.st_rdev == null.st_rdev;
}

// The iterator's own descriptor is listed too, but it is counted alike in every call, so
// differences between counts still hold. An error yields -1, which fails every comparison.
int OpenDescriptorCount() {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
}

struct Case {
  const char* label;
  std::set<int> closed;
  bool nullDeviceMissing;
  StandardDescriptors expected;
};

// Runs in the child: closes `c.closed`, secures the descriptors and checks what it left.
int RunCase(const Case& c, const std::string& missingPath) {
  for (int fd : c.closed) close(fd);
  // Counted after the closes, so a kReady result must add exactly the closed descriptors.
  const int before = OpenDescriptorCount();
  const StandardDescriptors result =
      SecureStandardDescriptors(c.nullDeviceMissing ? missingPath.c_str() : kNullDevice);
  if (result != c.expected) return kWrongResult;
  if (result == StandardDescriptors::kReady) {
    for (int fd : c.closed) {
      if (!IsNullDevice(fd)) return kNotNullDevice;
    }
    // Only the closed ones were filled: nothing else is left open.
    if (OpenDescriptorCount() != before + static_cast<int>(c.closed.size())) return kOpenedExtra;
  }
  // With output closed nothing may be opened, so each closed descriptor must still fail F_GETFD.
  if (result == StandardDescriptors::kNoOutput) {
    for (int fd : c.closed) {
      if (fcntl(fd, F_GETFD) != -1) return kFilledAnyway;
    }
    if (OpenDescriptorCount() != before) return kOpenedExtra;
  }
  return kAsExpected;
}

TEST(SecureStandardDescriptors, FillsClosedInputAndErrorButNeverOutput) {
  const Case cases[] = {
      {"all open: nothing opened", {}, false, StandardDescriptors::kReady},
      {"input closed", {0}, false, StandardDescriptors::kReady},
      {"error closed", {2}, false, StandardDescriptors::kReady},
      {"input and error closed", {0, 2}, false, StandardDescriptors::kReady},
      {"output closed", {1}, false, StandardDescriptors::kNoOutput},
      {"all three closed: output refused, nothing filled",
       {0, 1, 2},
       false,
       StandardDescriptors::kNoOutput},
      {"error closed and no null device", {2}, true, StandardDescriptors::kCannotOpenNull},
  };
  testing::ScopedTempDir temp;
  // A path that does not exist, passed instead of the null device to produce kCannotOpenNull.
  const std::string missing = temp.root() + "no-such-device";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // _exit skips atexit handlers and the flushing of stdio buffers inherited from the parent. The
    // child's closed descriptors leave the parent's own untouched.
    if (child == 0) _exit(RunCase(c, missing));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal fails here instead of having its status read as an exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kAsExpected);
  }
}

}  // namespace
}  // namespace plovik
