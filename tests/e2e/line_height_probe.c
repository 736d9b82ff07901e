/* Prints the height in pixels of one line of "Monospace" at an absolute 16 pixels, measured
 * with Pango directly, so the window tests can check the layout against the font. */
#include <pango/pangocairo.h>
#include <stdio.h>

int main(void) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("Monospace");
  pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "ttyUSB0", -1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, NULL, &logical);
  printf("%d\n", logical.height);
  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
  return 0;
}
