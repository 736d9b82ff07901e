/*
 * Finds the names a USB port had before a replug whose old nodes someone still holds.
 * FindFormerNames walks remembered departures newest first, keeps one entry per name, matches each
 * to the current port with SameUsbPort, and asks NodeHolders who still holds the departed node.
 * NodeHolders rebuilds a stat from the saved node identity and merges the ProcessTable's
 * descriptor holders and lock holders by pid. GuessFormerNames needs no memory: it reads every
 * process's descriptor links for deleted nodes of the same name family and major number. Both drop
 * a name whose node is back in the device directory.
 */
#include "facts/former_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string_view>
#include <utility>

#include "facts/fact_constants.h"
#include "os/directory_walk.h"
#include "os/paths.h"

namespace plovik {
namespace {

/// The interface's place within its device: "1.0" of "1-4:1.0"; empty without an interface.
std::string InterfaceOfDevice(const std::optional<std::string>& interface) {
  // The interface's place is the text after the last colon of the path's base name, so
  // "/sys/.../1-4:1.0" gives "1.0"; a base without a colon gives empty, which SameUsbPort reads as
  // no interface shown.
  if (!interface) return {};
  const std::string base = BaseName(*interface);
  const std::size_t colon = base.rfind(':');
  return colon == std::string::npos ? std::string() : base.substr(colon + 1);
}

/// `name` without its trailing digits: "ttyACM" of "ttyACM12".
std::string_view Family(std::string_view name) {
  // Scans back over ASCII digits only; a name made only of digits gives an empty family, which
  // GuessFormerNames rejects.
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  return name.substr(0, end);
}

// lstat, not stat, so a dangling link of that name still counts as a node in place.
bool NodeThere(const std::string& path) {
  struct stat node = {};
  return ::lstat(path.c_str(), &node) == 0;
}

// A new holding carries only its pid; callers set open or locked on the returned reference at
// once, before the vector can grow again.
PortHolding& HolderOf(std::vector<PortHolding>& holders, pid_t pid) {
  for (PortHolding& holder : holders) {
    if (holder.pid == pid) return holder;
  }
  return holders.emplace_back(PortHolding{pid});
}

void SortByPid(std::vector<PortHolding>& holders) {
  std::sort(holders.begin(), holders.end(),
            [](const PortHolding& a, const PortHolding& b) { return a.pid < b.pid; });
}

}  // namespace

bool SameUsbPort(const PortIdentity& a, const PortIdentity& b) {
  if (!a.usbDevice || !b.usbDevice) return false;
  const std::string aInterface = InterfaceOfDevice(a.interface);
  const std::string bInterface = InterfaceOfDevice(b.interface);
  // Interfaces are compared only when both ports show one, so a port without an interface still
  // matches on the device alone.
  if (!aInterface.empty() && !bInterface.empty() && aInterface != bInterface) return false;
  // With serials on both sides, the same adapter matches even when plugged into another socket;
  // without them, only the same sysfs device path matches.
  if (a.usb.serial && b.usb.serial) {
    return *a.usb.serial == *b.usb.serial && a.usb.vendorId == b.usb.vendorId &&
           a.usb.productId == b.usb.productId;
  }
  return *a.usbDevice == *b.usbDevice;
}

std::vector<PortHolding> NodeHolders(const NodeIdentity& identity, ProcessTable& processes) {
  // Only the four fields the identity kept are filled, the rest stay zero, so the node can be
  // matched after it has left the device directory.
  struct stat node = {};
  node.st_dev = identity.dev;
  node.st_ino = identity.ino;
  node.st_rdev = identity.rdev;
  node.st_mode = identity.mode;
  std::vector<PortHolding> holders;
  // A pid that both keeps a descriptor and holds a lock ends up as one entry with open and locked
  // both set.
  for (pid_t pid : processes.Holders(node)) HolderOf(holders, pid).open = true;
  const pid_t self = ::getpid();
  for (pid_t pid : processes.LockHolders(node)) {
    if (pid != kNoLockPid && pid != self) HolderOf(holders, pid).locked = true;
  }
  SortByPid(holders);
  return holders;
}

std::vector<FormerName> FindFormerNames(const PortIdentity& port,
                                        const std::vector<Departure>& recent,
                                        const PortRoots& roots, ProcessTable& processes) {
  std::vector<FormerName> found;
  std::vector<std::string> seen;
  for (const Departure& departure : recent) {
    const PortIdentity& old = departure.identity;
    // Only the latest departure of a name says what that name was last.
    if (std::find(seen.begin(), seen.end(), old.name) != seen.end()) continue;
    seen.push_back(old.name);
    if (departure.neverListed || !old.node || old.name == port.name) continue;
    // A node of that name back in place is another port now, whoever holds it.
    if (!IsBareName(old.name) || NodeThere(roots.dev + old.name)) continue;
    if (!SameUsbPort(old, port)) continue;
    std::vector<PortHolding> holders = NodeHolders(*old.node, processes);
    // No holders means the old node was let go, an ordinary replug, and the name is not reported.
    if (holders.empty()) continue;
    found.push_back(FormerName{old.name, departure.leftAt, false, std::move(holders)});
  }
  return found;
}

std::vector<FormerName> RememberedFormerNames(const std::string& name, const FactContext& context,
                                              ProcessTable& processes) {
  const std::vector<Departure> recent = Departures.Recent(context.clock());
  // An empty memory returns before the port's identity is read from sysfs.
  if (recent.empty()) return {};
  return FindFormerNames(ReadPortIdentity(name, context.ports), recent, context.ports, processes);
}

std::vector<FormerName> GuessFormerNames(const std::string& name, const FactContext& context,
                                         ProcessTable& processes) {
  const std::string& dev = context.ports.dev;
  struct stat current = {};
  if (!IsBareName(name) || ::stat((dev + name).c_str(), &current) != 0 ||
      !S_ISCHR(current.st_mode)) {
    return {};
  }
  const std::string_view family = Family(name);
  std::map<std::string, std::vector<PortHolding>> byName;
  const pid_t self = ::getpid();
  for (pid_t pid : processes.Pids()) {
    if (pid == self) continue;
    // Another user's descriptors are closed to us; that process is passed over.
    WalkDirectory(context.proc + std::to_string(pid) + "/fd", [&](int dirFd, const dirent& fd) {
      char link[PATH_MAX];
      const ssize_t length = ::readlinkat(dirFd, fd.d_name, link, sizeof link);
      // A link filling the whole buffer may be cut short, so it is passed over.
      if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) return;
      std::string_view text(link, static_cast<std::size_t>(length));
      // With dev "/dev/", the link "/dev/ttyACM0 (deleted)" yields the old name "ttyACM0".
      if (!text.starts_with(dev) || !text.ends_with(kDeletedLinkSuffix)) return;
      text.remove_prefix(dev.size());
      text.remove_suffix(std::string_view(kDeletedLinkSuffix).size());
      const std::string old(text);
      if (!IsBareName(old) || old == name || Family(old) != family || family.empty()) return;
      struct stat held = {};
      if (::fstatat(dirFd, fd.d_name, &held, 0) != 0 || !S_ISCHR(held.st_mode)) return;
      // The same major marks the same kind of device; the same st_rdev would be the current port's
      // own node, not a former one.
      if (major(held.st_rdev) != major(current.st_rdev) || held.st_rdev == current.st_rdev) {
        return;
      }
      if (NodeThere(dev + old)) return;
      HolderOf(byName[old], pid).open = true;
    });
  }
  std::vector<FormerName> guesses;
  // The std::map keeps names ascending, which gives the guesses their order.
  for (auto& [old, holders] : byName) {
    SortByPid(holders);
    guesses.push_back(FormerName{old, std::nullopt, true, std::move(holders)});
  }
  return guesses;
}

}  // namespace plovik
