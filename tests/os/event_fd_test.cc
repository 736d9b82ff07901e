/*
 * Checks the bell owner: a created one is close-on-exec and non-blocking, a ring makes its
 * descriptor readable until a drain takes every ring so far, and a default-constructed owner
 * ignores rings and drains.
 */
#include "os/event_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

namespace plovik {
namespace {

bool Readable(const EventFd& bell) {
  pollfd p{bell.Fd(), POLLIN, 0};
  // A zero timeout makes poll report the present state without waiting; a result of 1 means the
  // one descriptor given has events.
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

TEST(EventFd, IsCloseOnExecAndNeverBlocks) {
  const EventFd bell = EventFd::Create();
  ASSERT_TRUE(bell.Valid());
  EXPECT_NE(::fcntl(bell.Fd(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(::fcntl(bell.Fd(), F_GETFL) & O_NONBLOCK, 0);
  // A drain of a bell nobody rang returns at once instead of waiting for a ring.
  EXPECT_FALSE(bell.Drain());
}

TEST(EventFd, ReadableFromARingUntilTheNextDrain) {
  const EventFd bell = EventFd::Create();
  ASSERT_TRUE(bell.Valid());
  EXPECT_FALSE(Readable(bell));
  bell.Ring();
  // Two rings before one drain, so the next checks show that a single drain clears both.
  bell.Ring();
  EXPECT_TRUE(Readable(bell));
  EXPECT_TRUE(bell.Drain());
  EXPECT_FALSE(Readable(bell)) << "one drain takes every ring before it";
  EXPECT_FALSE(bell.Drain());
}

TEST(EventFd, AnEmptyOwnerDoesNothing) {
  const EventFd none;
  EXPECT_FALSE(none.Valid());
  EXPECT_EQ(none.Fd(), -1);
  none.Ring();
  EXPECT_FALSE(none.Drain());
}

}  // namespace
}  // namespace plovik
