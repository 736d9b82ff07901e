#pragma once

#include <glib-object.h>

#include <utility>

namespace plovik {

/// Owns one reference (or the one copy) of a GLib value, released with `Release`: a
/// GObject (a PangoLayout, a GtkWidget we hold on to, a D-Bus connection), a GVariant, a
/// GError, a string GLib allocated.
template <typename T, void (*Release)(T*)>
class GlibOwner {
 public:
  GlibOwner() = default;
  /// Takes over a reference the caller already owns; nullptr owns nothing.
  explicit GlibOwner(T* adopted) : ptr_(adopted) {}
  GlibOwner(GlibOwner&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GlibOwner& operator=(GlibOwner&& other) noexcept {
    if (this != &other) {
      Reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  GlibOwner(const GlibOwner&) = delete;
  GlibOwner& operator=(const GlibOwner&) = delete;
  ~GlibOwner() { Reset(); }

  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void Reset() {
    if (ptr_ != nullptr) Release(ptr_);
    ptr_ = nullptr;
  }

 private:
  T* ptr_ = nullptr;
};

template <typename T>
void UnrefObject(T* object) {
  g_object_unref(object);
}

template <typename T>
using ObjectOwner = GlibOwner<T, UnrefObject<T>>;
using VariantOwner = GlibOwner<GVariant, g_variant_unref>;
using ErrorOwner = GlibOwner<GError, g_error_free>;
using IterOwner = GlibOwner<GVariantIter, g_variant_iter_free>;

inline void FreeString(char* text) { g_free(text); }
using StringOwner = GlibOwner<char, FreeString>;

}  // namespace plovik
