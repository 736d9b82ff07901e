/*
 * Reads the pointer's screen position through the default seat; with no seat or pointer, both
 * coordinates are left at 0.
 */
#include "toolkit/mouse.h"

#include <gdk/gdk.h>

namespace plovik {

void TMouse::CursorPos(int* x, int* y) {
  *x = 0;
  *y = 0;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, x, y);
}

}  // namespace plovik
