#include "toolkit/icon_images.h"

#include <algorithm>
#include <iterator>

namespace plovik {
namespace {

/// The chunk that closes every PNG file: zero length, type "IEND", then its CRC.
constexpr unsigned char kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

/// True when the bytes end as a complete PNG file does. The PNG loader hands out a
/// partly drawn image for a file cut short without reporting an error.
bool EndsLikeWholePng(const PngImage& png) {
  if (png.data == nullptr || png.size < sizeof kPngEnd) return false;
  return std::equal(std::begin(kPngEnd), std::end(kPngEnd), png.data + (png.size - sizeof kPngEnd));
}

/// Decodes one PNG; null when the bytes are not a whole, valid PNG image.
GdkPixbuf* DecodePng(const PngImage& png) {
  if (!EndsLikeWholePng(png)) return nullptr;
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
  if (loader == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  GObjectPtr<GdkPixbufLoader> owner(loader);
  // A failed write closes the loader itself; otherwise it must be closed before it is
  // freed, and closing is where a truncated image shows.
  if (gdk_pixbuf_loader_write(loader, png.data, png.size, &error) == FALSE) {
    g_clear_error(&error);
    return nullptr;
  }
  if (gdk_pixbuf_loader_close(loader, &error) == FALSE) {
    g_clear_error(&error);
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns the image it hands out; take our own reference before it goes.
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  return pixbuf;
}

}  // namespace

TIconImages::TIconImages(std::span<const PngImage> pngs) {
  for (const PngImage& png : pngs) {
    if (GdkPixbuf* pixbuf = DecodePng(png)) {
      owned_.emplace_back(pixbuf);
      pixbufs_.push_back(pixbuf);
    }
  }
}

}  // namespace plovik
