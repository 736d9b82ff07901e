#pragma once

#include <glib-object.h>

#include <utility>

namespace plovik {

/// Owns one reference to a GObject (a PangoLayout, a GtkWidget we hold on to, ...).
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  /// Takes over a reference the caller already owns.
  explicit GObjectPtr(T* adopted) : ptr_(adopted) {}
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { Reset(); }

  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void Reset() {
    if (ptr_ != nullptr) g_object_unref(ptr_);
    ptr_ = nullptr;
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace plovik
