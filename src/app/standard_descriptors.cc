#include "app/standard_descriptors.h"

#include <fcntl.h>

namespace plovik {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

StandardDescriptors SecureStandardDescriptors(const char* nullDevice) {
  if (!IsOpen(1)) return StandardDescriptors::kNoOutput;
  // open() gives the lowest free number. With 1 open, filling 0 before 2 lands each on its
  // own number. The descriptors are never closed: they serve as standard input and error
  // for the life of the process.
  const struct {
    int fd;
    int flags;
  } slots[] = {{0, O_RDONLY}, {2, O_WRONLY}};
  for (const auto& slot : slots) {
    if (IsOpen(slot.fd)) continue;
    if (open(nullDevice, slot.flags) != slot.fd) return StandardDescriptors::kCannotOpenNull;
  }
  return StandardDescriptors::kReady;
}

}  // namespace plovik
