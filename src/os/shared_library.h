#pragma once

namespace plovik {

/// Owner of one handle from the dynamic loader. Move-only; releases the library when it is
/// destroyed, closed or assigned over.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
  }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  ~SharedLibrary() { Close(); }

  /// Loads `fileName` (searched the loader's usual way when it has no '/') with lazy
  /// binding. The floating-point environment in force before the load (rounding mode,
  /// exception flags and traps) is restored after it, whatever the library's initialisers
  /// did to it. Returns an empty owner when the loader refuses the file; nothing is
  /// reported.
  static SharedLibrary Open(const char* fileName);

  explicit operator bool() const { return handle_ != nullptr; }

  /// Address of the symbol `name`, or nullptr when it is absent or the owner is empty.
  void* Symbol(const char* name) const;

  /// The symbol `name` as a function pointer of type `Fn`, or nullptr.
  template <typename Fn>
  Fn Function(const char* name) const {
    // POSIX guarantees that dlsym's object pointer converts to a function pointer.
    return reinterpret_cast<Fn>(Symbol(name));
  }

  /// Releases the library now, if any; the owner is empty afterwards.
  void Close();

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}

  void* handle_ = nullptr;
};

}  // namespace plovik
