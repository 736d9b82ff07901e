#include "ports/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "os/paths.h"
#include "os/small_file.h"
#include "os/unique_fd.h"
#include "ports/probe_memory.h"

namespace plovik {
namespace {

/// Opens `node` without becoming its controlling terminal and without waiting for modem
/// lines, and asks for its terminal settings. Every failure means "not a terminal"; the
/// descriptor is closed on every path by its owner. Nothing here can throw.
bool AnswersTerminalRequest(const char* node) noexcept {
  UniqueFd fd(::open(node, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return false;
  // glibc's termios is larger than the kernel's, so it holds whatever TCGETS writes.
  struct termios scratch = {};
  return ::ioctl(fd.Get(), TCGETS, &scratch) == 0;
}

// A UART slot where the kernel found no chip reports type 0 (PORT_UNKNOWN).
constexpr std::string_view kUnknownUartType = "0\n";
constexpr std::size_t kTypeLimit = 16;

/// True when the class entry at `entry` reads type 0. Reading a sysfs attribute opens
/// nothing of the port's.
bool UartTypeIsUnknown(const std::string& entry) {
  const std::optional<std::string> type = ReadSmallFile(entry + "/type", kTypeLimit);
  return type && (*type == kUnknownUartType || *type == kUnknownUartType.substr(0, 1));
}

}  // namespace

bool HasTypeAttribute(const std::string& name, const PortRoots& roots) {
  const std::string path = roots.ttyClass + name + "/type";
  return ::access(path.c_str(), F_OK) == 0 && !IsDirectory(path);
}

PortVerdict QualifyPort(const std::string& name, const PortRoots& roots, TerminalProbe probe) {
  // The class directory lists itself and its parent; neither is a port, and neither may
  // reach the file system below (dev + ".." is a readable directory for root). A directory
  // entry never contains '/', so a name that does is a path, not a port, and must not lead
  // the tests below into another directory.
  if (!IsBareName(name)) return PortVerdict::kNotAName;

  const std::string node = roots.dev + name;
  // access() judges by the real user and group, which is who runs the program. A probe
  // answer kept from before stays: the node may come back with its permissions.
  if (::access(node.c_str(), R_OK | W_OK) != 0) return PortVerdict::kNoReadWrite;

  const std::string entry = roots.ttyClass + name;
  if (!IsDirectory(entry + "/device/driver")) {
    ForgetProbe(node);
    return PortVerdict::kNoDriver;
  }

  // Only ports whose class entry carries a type attribute (the UARTs) are probed: a fixed
  // UART port keeps its entry even where the kernel found no hardware behind it.
  if (!HasTypeAttribute(name, roots)) {
    ForgetProbe(node);
    return PortVerdict::kPort;
  }

  if (probe == TerminalProbe::kTypeOnly) {
    return UartTypeIsUnknown(entry) ? PortVerdict::kNoAnswer : PortVerdict::kPort;
  }
  const PortVerdict probed =
      AnswersTerminalRequest(node.c_str()) ? PortVerdict::kPort : PortVerdict::kNoAnswer;
  RememberProbe(node, probed);
  return probed;
}

bool IsSerialPort(const std::string& name, const PortRoots& roots) {
  return QualifyPort(name, roots) == PortVerdict::kPort;
}

bool IsSerialPort(const std::string& name, const PortRoots& roots, TerminalProbe probe) {
  return QualifyPort(name, roots, probe) == PortVerdict::kPort;
}

}  // namespace plovik
