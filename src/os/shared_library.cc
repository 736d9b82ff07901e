#include "os/shared_library.h"

#include <dlfcn.h>

#include <cfenv>

namespace plovik {

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

SharedLibrary SharedLibrary::Open(const char* fileName) {
  // Initialisers run by the loader (of the library or of what it pulls in) may change the
  // floating-point control state; the rest of the program must not see that.
  std::fenv_t saved;
  bool haveSaved = std::fegetenv(&saved) == 0;
  void* handle = dlopen(fileName, RTLD_LAZY);
  if (haveSaved) std::fesetenv(&saved);
  return SharedLibrary(handle);
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

void SharedLibrary::Close() {
  if (handle_ == nullptr) return;
  // dlclose fails only for a handle it never gave out; nothing is left to undo then.
  dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace plovik
