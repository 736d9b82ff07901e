#include "facts/stable_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <span>

#include "facts/sysfs_attributes.h"
#include "os/unique_dir.h"

namespace plovik {
namespace {

bool IsSymbolicLink(int dirFd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
  // Some file systems leave the type to a separate look-up.
  struct stat st = {};
  return ::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

/// A file's identity: two paths resolve to the same node exactly when these agree.
struct NodeId {
  dev_t device;
  ino_t inode;
  bool operator==(const NodeId&) const = default;
};

/// The symbolic links directly in `dir` (which ends in '/') that resolve to `target`, in byte
/// order; `skip` is an entry name left out. A directory that cannot be read has none.
std::vector<std::string> LinksTo(const std::string& dir, const NodeId& target,
                                 const std::string& skip = {}) {
  std::vector<std::string> links;
  UniqueDir stream(::opendir(dir.c_str()));
  if (!stream.Valid()) return links;
  const int dirFd = ::dirfd(stream.Get());
  while (const dirent* entry = ::readdir(stream.Get())) {
    if (entry->d_name == skip || !IsSymbolicLink(dirFd, *entry)) continue;
    // One stat through the whole chain of links is far cheaper than spelling out the
    // resolved path; dangling links fail it and drop out.
    struct stat st = {};
    if (::fstatat(dirFd, entry->d_name, &st, 0) != 0) continue;
    if (NodeId{st.st_dev, st.st_ino} == target) links.push_back(dir + entry->d_name);
  }
  std::sort(links.begin(), links.end());
  return links;
}

std::optional<NodeId> NodeTarget(const std::string& name, const PortRoots& roots) {
  if (!IsBareName(name)) return std::nullopt;
  struct stat st = {};
  if (::stat((roots.dev + name).c_str(), &st) != 0) return std::nullopt;
  return NodeId{st.st_dev, st.st_ino};
}

/// The folders of persistent links, in the order their links are listed, and the order in
/// which one is copied for each kind of by-id names.
constexpr const char* kPersistentFolders[] = {kSerialById, kSerialByPath};
constexpr const char* kSharedByIdFolders[] = {kSerialByPath, kSerialById};

std::span<const char* const> CopyOrder(ByIdNames byId) {
  if (byId == ByIdNames::kSharedByModel) return kSharedByIdFolders;
  return kPersistentFolders;
}

/// The links in each of `folders`, in turn, that resolve to `target`; with `firstFound`,
/// only those of the first folder that has any.
std::vector<std::string> PersistentLinks(const NodeId& target, const PortRoots& roots,
                                         std::span<const char* const> folders,
                                         bool firstFound = false) {
  std::vector<std::string> paths;
  for (const char* folder : folders) {
    std::vector<std::string> links = LinksTo(roots.dev + folder, target);
    paths.insert(paths.end(), links.begin(), links.end());
    if (firstFound && !paths.empty()) break;
  }
  return paths;
}

}  // namespace

std::vector<std::string> StablePaths(const std::string& name, const PortRoots& roots) {
  const std::optional<NodeId> target = NodeTarget(name, roots);
  if (!target) return {};
  std::vector<std::string> paths = PersistentLinks(*target, roots, kPersistentFolders);
  std::vector<std::string> aliases = LinksTo(roots.dev, *target, name);
  paths.insert(paths.end(), aliases.begin(), aliases.end());
  return paths;
}

ByIdNames ByIdNamesOf(const std::string& name, const PortRoots& roots) {
  const DevicePlaces places = FindPlaces(name, roots);
  if (!places.usbDevice) return ByIdNames::kOwn;
  return ByIdNamesOf(places, ReadUsbDevice(*places.usbDevice, UsbRead::kSerial));
}

ByIdNames ByIdNamesOf(const DevicePlaces& places, const UsbDeviceFacts& device) {
  return places.usbDevice && !device.serial ? ByIdNames::kSharedByModel : ByIdNames::kOwn;
}

std::string StablePath(const std::string& name, const PortRoots& roots) {
  // Only the first link found can be the one copied, and an alias never is, so a click
  // reads no more folders than it needs and never the whole device directory.
  const std::optional<NodeId> target = NodeTarget(name, roots);
  if (!target) return roots.dev + name;
  const ByIdNames byId = ByIdNamesOf(name, roots);
  return PreferredPath(PersistentLinks(*target, roots, CopyOrder(byId), /*firstFound=*/true), name,
                       byId, roots);
}

std::string PreferredPath(const std::vector<std::string>& paths, const std::string& name,
                          ByIdNames byId, const PortRoots& roots) {
  // Each folder's links stand together in byte order, so the first one that lies in a
  // folder is the one that folder offers.
  for (const char* folder : CopyOrder(byId)) {
    const std::string prefix = roots.dev + folder;
    for (const std::string& path : paths) {
      if (path.starts_with(prefix)) return path;
    }
  }
  return roots.dev + name;
}

}  // namespace plovik
