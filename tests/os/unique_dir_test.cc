/*
 * Checks that the directory-stream owner closes its stream when destroyed, reset or assigned over,
 * and that moves hand the stream on without closing it. Each stream's descriptor is taken with
 * dirfd while it is open and probed with fcntl afterwards.
 */
#include "os/unique_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <utility>

namespace plovik {
namespace {

// fcntl with F_GETFD fails on a descriptor that is not open, so -1 here means closed.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueDir, ClosesTheStreamItOwns) {
  int fd = -1;
  {
    UniqueDir dir(::opendir("/"));
    ASSERT_TRUE(dir.Valid());
    fd = ::dirfd(dir.Get());
    ASSERT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd)) << "closed when its owner goes";

  UniqueDir missing(::opendir("/nonexistent-directory-for-this-test"));
  EXPECT_FALSE(missing.Valid()) << "a failed open leaves an empty owner, closed by nobody";
}

TEST(UniqueDir, MovingHandsOverOwnershipAndAssigningOverClosesTheOld) {
  UniqueDir target(::opendir("/"));
  ASSERT_TRUE(target.Valid());
  const int old = ::dirfd(target.Get());

  UniqueDir source(::opendir("/"));
  ASSERT_TRUE(source.Valid());
  const int moved = ::dirfd(source.Get());
  target = std::move(source);
  EXPECT_FALSE(source.Valid());  // the moved-from state
  EXPECT_FALSE(IsOpen(old)) << "the stream held before the assignment is closed";
  EXPECT_TRUE(IsOpen(moved));

  UniqueDir kept(std::move(target));
  EXPECT_FALSE(target.Valid());  // the moved-from state
  kept.Reset();
  EXPECT_FALSE(IsOpen(moved));
  EXPECT_FALSE(kept.Valid());
}

}  // namespace
}  // namespace plovik
