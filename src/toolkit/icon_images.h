#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>
#include <vector>

#include "toolkit/gobject_ptr.h"
#include "toolkit/png_image.h"

namespace plovik {

/// Icon images decoded from PNG bytes, held for as long as the object lives. Move-only.
class TIconImages {
 public:
  /// Decodes each image in turn; an image that does not decode is left out.
  explicit TIconImages(std::span<const PngImage> pngs);
  TIconImages(TIconImages&&) = default;
  TIconImages& operator=(TIconImages&&) = default;

  /// The decoded images, in the order given; valid while this object lives.
  const std::vector<GdkPixbuf*>& Pixbufs() const { return pixbufs_; }

 private:
  std::vector<GObjectPtr<GdkPixbuf>> owned_;
  std::vector<GdkPixbuf*> pixbufs_;
};

}  // namespace plovik
