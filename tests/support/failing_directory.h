#pragma once

// A real directory whose reading fails part way: a tiny FUSE file system, served by a thread of
// this process, whose root lists some names in its first reply and answers EIO to the next
// request, as a disk with a bad block or a network file system that lost its server does.
// Mounting needs root and a mount namespace of its own: use it inside `RunInMountNamespace`.

#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os/unique_fd.h"
#include "support/child_process.h"

namespace plovik::testing {

/// Exit status meaning no private mount namespace or no FUSE file system could be had.
inline constexpr int kNoFuse = 126;

/// Runs `body` in a forked child with a private mount namespace; returns the child's exit
/// status (the value `body` returned, 0..124), kNoFuse when the namespace could not be made,
/// or -1 if the child died by a signal.
inline int RunInMountNamespace(const std::function<int()>& body) {
  // The server thread still blocks in read() when the child ends; the mount goes with the
  // namespace.
  const auto privateNamespace = [] {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  };
  return RunInChild(privateNamespace, kNoFuse, body);
}

/// Mounts, at the existing empty directory `at`, a root directory that lists `names` (each a
/// directory) in the first reply to a reading and fails every later reading with EIO. Valid()
/// is false where FUSE is not to be had. The mount and its server live until the process ends.
class FailingDirectory {
 public:
  FailingDirectory(const std::string& at, std::vector<std::string> names);

  bool Valid() const { return mounted_; }

 private:
  struct Server;
  bool mounted_ = false;
};

struct FailingDirectory::Server {
  std::vector<std::string> names_;
  UniqueFd fuse_;

  void Serve() {
    std::vector<char> request(FUSE_MIN_READ_BUFFER + 1024 * 1024);
    for (;;) {
      const ssize_t got = ::read(fuse_.Get(), request.data(), request.size());
      if (got < 0 && (errno == EINTR || errno == ENOENT)) continue;
      if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) return;  // unmounted
      fuse_in_header in;
      std::memcpy(&in, request.data(), sizeof in);
      Answer(in, request.data() + sizeof in);
    }
  }

  void Answer(const fuse_in_header& in, const char* body) {
    switch (in.opcode) {
      case FUSE_INIT: {
        fuse_init_out init{};
        init.major = FUSE_KERNEL_VERSION;
        init.minor = FUSE_KERNEL_MINOR_VERSION;
        init.max_write = 4096;
        init.max_pages = 1;
        return Reply(in, 0, &init, sizeof init);
      }
      case FUSE_GETATTR: {
        fuse_attr_out attr{};
        attr.attr = DirectoryAttr(in.nodeid);
        return Reply(in, 0, &attr, sizeof attr);
      }
      case FUSE_LOOKUP: {
        const std::string name(body);
        for (std::size_t i = 0; i < names_.size(); ++i) {
          if (names_[i] != name) continue;
          fuse_entry_out entry{};
          entry.nodeid = FUSE_ROOT_ID + 1 + i;
          entry.attr = DirectoryAttr(entry.nodeid);
          return Reply(in, 0, &entry, sizeof entry);
        }
        return Reply(in, -ENOENT, nullptr, 0);
      }
      case FUSE_OPENDIR: {
        fuse_open_out open{};
        return Reply(in, 0, &open, sizeof open);
      }
      case FUSE_READDIR: {
        fuse_read_in read;
        std::memcpy(&read, body, sizeof read);
        if (read.offset != 0) return Reply(in, -EIO, nullptr, 0);
        const std::vector<char> listing = Listing();
        return Reply(in, 0, listing.data(), listing.size());
      }
      case FUSE_RELEASEDIR:
        return Reply(in, 0, nullptr, 0);
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
        return;  // never answered
      default:
        return Reply(in, -ENOSYS, nullptr, 0);
    }
  }

  static fuse_attr DirectoryAttr(uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = S_IFDIR | 0755;
    attr.nlink = 2;
    return attr;
  }

  std::vector<char> Listing() const {
    std::vector<char> listing;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      fuse_dirent entry{};
      entry.ino = FUSE_ROOT_ID + 1 + i;
      entry.off = i + 1;
      entry.namelen = static_cast<uint32_t>(names_[i].size());
      entry.type = DT_DIR;
      const std::size_t at = listing.size();
      listing.resize(at + FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + names_[i].size()), '\0');
      std::memcpy(listing.data() + at, &entry, FUSE_NAME_OFFSET);
      std::memcpy(listing.data() + at + FUSE_NAME_OFFSET, names_[i].data(), names_[i].size());
    }
    return listing;
  }

  void Reply(const fuse_in_header& in, int error, const void* body, std::size_t size) {
    fuse_out_header out{};
    out.len = static_cast<uint32_t>(sizeof out + size);
    out.error = error;
    out.unique = in.unique;
    std::vector<char> reply(sizeof out + size);
    std::memcpy(reply.data(), &out, sizeof out);
    if (size > 0) std::memcpy(reply.data() + sizeof out, body, size);
    // A reply the kernel no longer waits for (an interrupted request) is refused: harmless.
    [[maybe_unused]] const ssize_t written = ::write(fuse_.Get(), reply.data(), reply.size());
  }
};

inline FailingDirectory::FailingDirectory(const std::string& at, std::vector<std::string> names) {
  UniqueFd fuse(::open("/dev/fuse", O_RDWR | O_CLOEXEC));
  if (!fuse.Valid()) return;
  const std::string options =
      "fd=" + std::to_string(fuse.Get()) + ",rootmode=40000,user_id=0,group_id=0";
  if (::mount("plovik-test", at.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return;
  }
  mounted_ = true;
  // The server owns the connection; it ends when the file system is unmounted.
  std::thread([server = Server{std::move(names), std::move(fuse)}]() mutable {
    server.Serve();
  }).detach();
}

}  // namespace plovik::testing
