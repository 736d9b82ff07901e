#pragma once

// Test fixtures for the port discovery code: a fake TTY class directory and device directory
// in a temporary tree, pseudo-terminals, and a way to run code as an unprivileged user.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "os/unique_dir.h"
#include "os/unique_fd.h"
#include "ports/port_paths.h"
#include "support/child_process.h"
#include "support/scoped_temp_dir.h"

namespace plovik::testing {

inline void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + " failed");
}

/// The driver link of a class entry, as the kernel would or would not show it.
enum class Driver {
  kNone,         ///< no device directory at all (virtual consoles, ptmx, console)
  kDirectory,    ///< device/driver is a link to a driver directory (a bound driver)
  kRegularFile,  ///< device/driver is a link to a regular file
  kDangling,     ///< device/driver is a link whose target is gone
};

/// The type attribute of a class entry.
enum class TypeAttr {
  kAbsent,
  kFile,       ///< a regular file, as the UART ports have
  kDirectory,  ///< a directory where the attribute would be
  kLinkToDirectory,
  kDangling,  ///< a link whose target is gone
};

/// A temporary tree laid out like the kernel's:
///   class/NAME      -> ../devices/NAME        (the TTY class directory, ends in '/')
///   devices/NAME/device/driver -> ../../../drivers/serial
///   devices/NAME/type
///   dev/NAME                                  (the device directory, ends in '/')
/// Every directory is 0755 so an unprivileged child can walk it.
class FakeTtyTree {
 public:
  FakeTtyTree() {
    Check(::chmod(temp_.path().c_str(), 0755) == 0, "chmod temp dir");
    MakeDir(Base() + "class");
    MakeDir(Base() + "devices");
    MakeDir(Base() + "dev");
    MakeDir(Base() + "drivers");
    MakeDir(Base() + "drivers/serial");
    WriteFile(Base() + "drivers/not-a-driver", 0644);
  }

  std::string Base() const { return temp_.root(); }
  std::string ClassDir() const { return Base() + "class/"; }
  std::string DevDir() const { return Base() + "dev/"; }
  PortRoots Roots() const { return PortRoots{DevDir(), ClassDir()}; }
  /// Where the device facts look for lock files (see FakeDeviceTree::Facts); starts absent.
  std::string LockDir() const { return Base() + "lock/"; }

  /// A class entry for `name`: a link in class/ to a device directory with the given driver
  /// link and type attribute.
  void AddClassEntry(const std::string& name, Driver driver, TypeAttr type = TypeAttr::kAbsent) {
    const std::string dir = Base() + "devices/" + name;
    MakeDir(dir);
    Symlink("../devices/" + name, ClassDir() + name);
    if (driver != Driver::kNone) MakeDir(dir + "/device");
    switch (driver) {
      case Driver::kNone:
        break;
      case Driver::kDirectory:
        Symlink(Base() + "drivers/serial", dir + "/device/driver");
        break;
      case Driver::kRegularFile:
        Symlink(Base() + "drivers/not-a-driver", dir + "/device/driver");
        break;
      case Driver::kDangling:
        Symlink(Base() + "drivers/gone", dir + "/device/driver");
        break;
    }
    switch (type) {
      case TypeAttr::kAbsent:
        break;
      case TypeAttr::kFile:
        WriteFile(dir + "/type", 0444, "4\n");
        break;
      case TypeAttr::kDirectory:
        MakeDir(dir + "/type");
        break;
      case TypeAttr::kLinkToDirectory:
        Symlink(Base() + "drivers/serial", dir + "/type");
        break;
      case TypeAttr::kDangling:
        Symlink(Base() + "drivers/gone", dir + "/type");
        break;
    }
  }

  /// dev/NAME as a symbolic link to `target` (a pseudo-terminal slave, /dev/null).
  void AddNodeLink(const std::string& name, const std::string& target) {
    Symlink(target, DevDir() + name);
  }
  /// dev/NAME as a regular file with `mode`.
  void AddNodeFile(const std::string& name, mode_t mode) { WriteFile(DevDir() + name, mode); }
  void AddNodeDirectory(const std::string& name) { MakeDir(DevDir() + name); }

  static void MakeDir(const std::string& path, mode_t mode = 0755) {
    Check(::mkdir(path.c_str(), mode) == 0 || errno == EEXIST, "mkdir " + path);
    Check(::chmod(path.c_str(), mode) == 0, "chmod " + path);
  }
  static void Symlink(const std::string& target, const std::string& path) {
    Check(::symlink(target.c_str(), path.c_str()) == 0, "symlink " + path);
  }
  /// Writes `text` into `path` and gives it `mode`. A read-only file there already (a
  /// sysfs attribute the kernel changes) is replaced, as only root could write into it.
  static void WriteFile(const std::string& path, mode_t mode, const std::string& text = "") {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    if (!fd.Valid() && errno == EACCES && ::unlink(path.c_str()) == 0) {
      fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    }
    Check(fd.Valid(), "create " + path);
    Check(::write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()),
          "write " + path);
    Check(::fchmod(fd.Get(), mode) == 0, "chmod " + path);
  }

 private:
  ScopedTempDir temp_;
};

/// A pseudo-terminal pair; the master stays open for the owner's life so the slave keeps
/// working as a terminal.
class PseudoTerminal {
 public:
  PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    Check(master_.Valid(), "posix_openpt");
    Check(::grantpt(master_.Get()) == 0, "grantpt");
    Check(::unlockpt(master_.Get()) == 0, "unlockpt");
    const char* name = ::ptsname(master_.Get());
    Check(name != nullptr, "ptsname");
    slave_ = name;
  }
  const std::string& SlavePath() const { return slave_; }

 private:
  UniqueFd master_;
  std::string slave_;
};

/// The number of descriptors this process holds open.
inline int OpenDescriptorCount() {
  UniqueDir dir(::opendir("/proc/self/fd"));
  Check(dir.Valid(), "opendir /proc/self/fd");
  int count = 0;
  while (const dirent* entry = ::readdir(dir.Get())) {
    if (entry->d_name[0] != '.') ++count;
  }
  return count;
}

/// A file mode giving the user `RunUnprivileged` runs as the "other" permissions `rwx`
/// (S_IROTH, S_IWOTH) on files this process creates. As root the file is 0600 for its owner,
/// root, and `rwx` for the child (uid 65534, an "other"); otherwise the child is this same
/// user and `rwx` goes to the owner bits.
inline mode_t ChildPermission(mode_t rwx) {
  return ::geteuid() == 0 ? (S_IRUSR | S_IWUSR | rwx) : rwx << 6;
}

/// Exit status meaning the child could not give up root.
inline constexpr int kCouldNotDropRoot = 125;

/// Runs `body` in a forked child that, when the suite runs as root, first becomes user and
/// group 65534 with no supplementary groups (root passes every access() test). Returns the
/// child's exit status (the value `body` returned, 0..124), or -1 if it died by a signal.
inline int RunUnprivileged(const std::function<int()>& body) {
  const auto dropRoot = [] {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
           ::geteuid() != 0;
  };
  return RunInChild(dropRoot, kCouldNotDropRoot, body);
}

}  // namespace plovik::testing
