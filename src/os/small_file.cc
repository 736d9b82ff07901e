/*
 * Reads at most a given count of bytes, either from an open descriptor or from a path that
 * ReadSmallFile opens, passes to ReadUpTo and closes again.
 */
#include "os/small_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "os/unique_fd.h"

namespace plovik {

std::optional<std::string> ReadUpTo(int fd, std::size_t limit) {
  // The buffer is sized to the limit first and trimmed to what was read; a limit of 0 skips the
  // loop and gives an empty string.
  std::string content(limit, '\0');
  std::size_t used = 0;
  while (used < content.size()) {
    const ssize_t got = ::read(fd, content.data() + used, content.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  content.resize(used);
  return content;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit,
                                         int extraFlags) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags));
  if (!fd.Valid()) return std::nullopt;
  return ReadUpTo(fd.Get(), limit);
}

}  // namespace plovik
