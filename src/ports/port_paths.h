#pragma once

#include <string>

namespace plovik {

/// Where the kernel shows TTY devices. The program always uses these; functions that
/// read them take a `PortRoots` so tests can point them at a temporary tree. kDevRoot is
/// also the directory the watcher watches and the prefix of a copied port's path.
inline constexpr const char* kDevRoot = "/dev/";
inline constexpr const char* kTtyClassRoot = "/sys/class/tty/";

/// Folders of persistent links that udev keeps below the device directory.
inline constexpr const char* kSerialById = "serial/by-id/";
inline constexpr const char* kSerialByPath = "serial/by-path/";

struct PortRoots {
  std::string dev = kDevRoot;            ///< device nodes, ends in '/'
  std::string ttyClass = kTtyClassRoot;  ///< TTY class entries, ends in '/'
};

}  // namespace plovik
