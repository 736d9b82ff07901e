#pragma once

#include <string>
#include <vector>

namespace plovik {

/// Where the kernel shows TTY devices. The program always uses these; functions that
/// read them take a `PortRoots` so tests can point them at a temporary tree. kDevRoot is
/// also the directory the watcher watches and the prefix of a copied port's path.
inline constexpr const char* kDevRoot = "/dev/";
inline constexpr const char* kTtyClassRoot = "/sys/class/tty/";

/// Folders of persistent links that udev keeps below the device directory.
inline constexpr const char* kSerialById = "serial/by-id/";
inline constexpr const char* kSerialByPath = "serial/by-path/";

/// Where the kernel shows processes, and where UUCP lock files ("LCK..ttyUSB0") are kept
/// (/var/lock is a link to /run/lock on current systems, a folder of its own on older ones).
inline constexpr const char* kProcRoot = "/proc/";
inline constexpr const char* kRunLockRoot = "/run/lock/";
inline constexpr const char* kVarLockRoot = "/var/lock/";
inline constexpr const char* kUucpLockPrefix = "LCK..";

struct PortRoots {
  std::string dev = kDevRoot;            ///< device nodes, ends in '/'
  std::string ttyClass = kTtyClassRoot;  ///< TTY class entries, ends in '/'
  std::string proc = kProcRoot;          ///< processes, ends in '/'
  std::vector<std::string> lockDirs = {kRunLockRoot, kVarLockRoot};  ///< each ends in '/'
};

}  // namespace plovik
