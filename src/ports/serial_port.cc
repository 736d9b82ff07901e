#include "ports/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "os/paths.h"
#include "os/unique_fd.h"

namespace plovik {
namespace {

/// The attribute counts as present when it exists and is not a directory (links followed).
bool AttributePresent(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0 && !IsDirectory(path);
}

/// Opens `node` without becoming its controlling terminal and without waiting for modem
/// lines, and asks for its terminal settings. Every failure means "not a terminal"; the
/// descriptor is closed on every path by its owner. Nothing here can throw.
bool AnswersTerminalRequest(const char* node) noexcept {
  UniqueFd fd(::open(node, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return false;
  // glibc's termios is larger than the kernel's, so it holds whatever TCGETS writes.
  struct termios scratch {};
  return ::ioctl(fd.Get(), TCGETS, &scratch) == 0;
}

}  // namespace

bool IsSerialPort(const std::string& name, const PortRoots& roots) {
  // The class directory lists itself and its parent; neither is a port, and neither may
  // reach the file system below (dev + ".." is a readable directory for root). A directory
  // entry never contains '/', so a name that does is a path, not a port, and must not lead
  // the tests below into another directory.
  if (!IsBareName(name)) return false;

  const std::string node = roots.dev + name;
  // access() judges by the real user and group, which is who runs the program.
  if (::access(node.c_str(), R_OK | W_OK) != 0) return false;

  const std::string entry = roots.ttyClass + name;
  if (!IsDirectory(entry + "/device/driver")) return false;

  // Only ports whose class entry carries a type attribute (the UARTs) are probed: a fixed
  // UART port keeps its entry even where the kernel found no hardware behind it.
  if (!AttributePresent(entry + "/type")) return true;

  return AnswersTerminalRequest(node.c_str());
}

}  // namespace plovik
