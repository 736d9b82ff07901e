#include "toolkit/mouse.h"

#include <gdk/gdk.h>

namespace plovik {

void TMouse::CursorPos(int* x, int* y) {
  *x = 0;
  *y = 0;
  gdk_display_get_pointer(gdk_display_get_default(), nullptr, x, y, nullptr);
}

}  // namespace plovik
