/*
 * Ties a directory stream to one owner. Moves pass it on and leave nullptr behind, and Reset,
 * called by the destructor and by move assignment, closes it.
 */
#pragma once

#include <dirent.h>

#include <utility>

namespace plovik {

/// Owns one open directory stream and closes it on destruction. Move-only.
class UniqueDir {
 public:
  UniqueDir() = default;
  explicit UniqueDir(DIR* dir) : dir_(dir) {}
  UniqueDir(const UniqueDir&) = delete;
  UniqueDir& operator=(const UniqueDir&) = delete;
  UniqueDir(UniqueDir&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}
  UniqueDir& operator=(UniqueDir&& other) noexcept {
    if (this != &other) {
      Reset();
      dir_ = std::exchange(other.dir_, nullptr);
    }
    return *this;
  }
  ~UniqueDir() { Reset(); }

  bool Valid() const { return dir_ != nullptr; }
  DIR* Get() const { return dir_; }

  void Reset() {
    // exchange clears dir_ before closedir runs, so the owner is empty whatever closing returns.
    if (dir_ != nullptr) ::closedir(std::exchange(dir_, nullptr));
  }

 private:
  DIR* dir_ = nullptr;
};

}  // namespace plovik
