// Makes the toolkit's kinds of objects and, when asked, drops one without its unref, so a
// leak check can show that the sanitizer settings and suppressions still report a leak in
// our own code. Run as `leak_probe none|layout|pixbuf`; exits 0 unless told something else.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <cstring>

#include "toolkit/gobject_ptr.h"

namespace {

using plovik::GObjectPtr;

// A measured layout, as a label makes one: this pulls in the font map, fontconfig's
// patterns and the font caches, all of which live for the whole process.
PangoLayout* MeasuredLayout(PangoContext* context) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("Monospace");
  pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, "ttyUSB0", -1);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  return layout;
}

}  // namespace

int main(int argc, char** argv) {
  const char* leak = argc > 1 ? argv[1] : "none";
  GObjectPtr<PangoContext> context(
      pango_font_map_create_context(pango_cairo_font_map_get_default()));
  PangoLayout* layout = MeasuredLayout(context.get());
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  if (std::strcmp(leak, "layout") != 0) g_object_unref(layout);
  if (std::strcmp(leak, "pixbuf") != 0) g_object_unref(pixbuf);
  return 0;
}
