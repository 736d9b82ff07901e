/*
 * Maps GDK key values to the toolkit's virtual-key codes: paging, Home, End and arrow keys, on the
 * main block or keypad, get fixed codes; letters get their upper-case ASCII code; everything else,
 * keypad digits included, gives 0.
 */
#include "toolkit/keys.h"

#include <gdk/gdkkeysyms.h>

namespace plovik {

uint16_t VirtualKeyOf(unsigned int keyval) {
  switch (keyval) {
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return VK_DOWN;
    default:
      break;
  }
  // Letters and digits keep their upper-case ASCII code, as virtual keys do.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
    return static_cast<uint16_t>(keyval - GDK_KEY_a + 'A');
  // GDK key values for capitals and digits equal their ASCII codes, so they pass through
  // unchanged: GDK_KEY_A is 65, as 'A' is.
  if ((keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) ||
      (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)) {
    return static_cast<uint16_t>(keyval);
  }
  return 0;
}

}  // namespace plovik
