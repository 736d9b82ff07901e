#pragma once

#include <dlfcn.h>

#include "fake_pcm.h"
#include "sound/sound_library.h"

namespace plovik::testing {

/// Loads `path` (a build of fake_pcm.cc) as the sound library for as long as the object
/// lives, and reaches the fake's script, record and stall control.
class FakeLibrary {
 public:
  explicit FakeLibrary(const char* path) {
    LoadSoundLibrary(path);
    // The loader hands out the same, already loaded, module.
    handle_ = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle_ == nullptr) return;
    if (auto control = reinterpret_cast<PlovikFakePcmFn>(dlsym(handle_, "PlovikFakePcm"))) {
      fake_ = control();
    }
    if (auto control =
            reinterpret_cast<PlovikFakePcmStallFn>(dlsym(handle_, "PlovikFakePcmStall"))) {
      stall_ = control();
    }
  }
  FakeLibrary(const FakeLibrary&) = delete;
  FakeLibrary& operator=(const FakeLibrary&) = delete;
  ~FakeLibrary() {
    UnloadSoundLibrary();
    if (handle_ != nullptr) dlclose(handle_);
  }

  FakePcm* fake() const { return fake_; }
  FakePcmStall* stall() const { return stall_; }

 private:
  void* handle_ = nullptr;
  FakePcm* fake_ = nullptr;
  FakePcmStall* stall_ = nullptr;
};

}  // namespace plovik::testing
