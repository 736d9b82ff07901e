/*
 * Checks the descriptor owner: it closes what it holds on destruction, Reset or assignment over
 * it, a move leaves the source empty, and a move onto itself keeps the descriptor. Every
 * descriptor comes from /dev/null and is probed with fcntl.
 */
#include "os/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <utility>

namespace plovik {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int OpenNull() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Recorded as a test failure without stopping the test; the -1 is still returned to the caller.
  if (fd < 0) ADD_FAILURE() << "open /dev/null";
  return fd;
}

TEST(UniqueFd, ClosesWhatItOwnsOnceAndNothingElse) {
  const int fd = OpenNull();
  {
    UniqueFd owner(fd);
    EXPECT_TRUE(owner.Valid());
    EXPECT_EQ(owner.Get(), fd);
  }
  EXPECT_FALSE(IsOpen(fd)) << "closed when its owner goes";

  UniqueFd empty;
  EXPECT_FALSE(empty.Valid());
  EXPECT_EQ(empty.Get(), -1);
}

TEST(UniqueFd, MovingHandsOverOwnership) {
  const int fd = OpenNull();
  UniqueFd target;
  {
    UniqueFd source(fd);
    target = UniqueFd(std::move(source));
    EXPECT_FALSE(source.Valid());  // the moved-from state
  }
  EXPECT_TRUE(IsOpen(fd)) << "the moved-from owner closed the descriptor";
  EXPECT_EQ(target.Get(), fd);

  // Assigning over an owner closes what it held and keeps the new one.
  const int other = OpenNull();
  target = UniqueFd(other);
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_TRUE(IsOpen(other));

  UniqueFd& alias = target;
  // alias names the same object as target, so this moves the owner onto itself.
  target = std::move(alias);
  EXPECT_TRUE(IsOpen(other)) << "a move onto itself keeps the descriptor";
  EXPECT_EQ(target.Get(), other);
}

TEST(UniqueFd, ResetClosesTheHeldDescriptorAndTakesTheNewOne) {
  const int first = OpenNull();
  const int second = OpenNull();
  UniqueFd owner(first);
  owner.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_EQ(owner.Get(), second);
  owner.Reset();
  EXPECT_FALSE(IsOpen(second));
  EXPECT_FALSE(owner.Valid());
}

}  // namespace
}  // namespace plovik
