#include "os/event_fd.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

namespace plovik {

EventFd EventFd::Create() { return EventFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

void EventFd::Ring() const {
  if (!Valid()) return;
  const uint64_t one = 1;
  // EAGAIN means the counter is at its limit, which is readable already; no other error can
  // happen on a valid eventfd with an 8-byte write, so the result is not looked at.
  while (::write(fd_.Get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool EventFd::Drain() const {
  if (!Valid()) return false;
  uint64_t count = 0;
  for (;;) {
    if (::read(fd_.Get(), &count, sizeof count) == sizeof count) return true;
    if (errno != EINTR) return false;  // EAGAIN: not rung since the last drain
  }
}

}  // namespace plovik
