/*
 * Fills the panel's bounds with Color, split into red, green and blue parts.
 */
#include "toolkit/panel.h"

#include <cairo.h>

namespace plovik {

void TPanel::Paint(cairo_t* cr) {
  cairo_set_source_rgb(cr, RedOf(Color), GreenOf(Color), BlueOf(Color));
  cairo_rectangle(cr, Left(), Top(), Width(), Height());
  cairo_fill(cr);
}

}  // namespace plovik
