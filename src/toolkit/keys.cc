#include "toolkit/keys.h"

#include <gdk/gdkkeysyms.h>

namespace plovik {

uint16_t VirtualKeyOf(unsigned int keyval) {
  switch (keyval) {
    case GDK_Page_Up:
    case GDK_KP_Page_Up:
      return VK_PRIOR;
    case GDK_Page_Down:
    case GDK_KP_Page_Down:
      return VK_NEXT;
    case GDK_End:
    case GDK_KP_End:
      return VK_END;
    case GDK_Home:
    case GDK_KP_Home:
      return VK_HOME;
    case GDK_Left:
    case GDK_KP_Left:
      return VK_LEFT;
    case GDK_Up:
    case GDK_KP_Up:
      return VK_UP;
    case GDK_Right:
    case GDK_KP_Right:
      return VK_RIGHT;
    case GDK_Down:
    case GDK_KP_Down:
      return VK_DOWN;
    default:
      break;
  }
  // Letters and digits keep their upper-case ASCII code, as virtual keys do.
  if (keyval >= GDK_a && keyval <= GDK_z) return static_cast<uint16_t>(keyval - GDK_a + 'A');
  if ((keyval >= GDK_A && keyval <= GDK_Z) || (keyval >= GDK_0 && keyval <= GDK_9)) {
    return static_cast<uint16_t>(keyval);
  }
  return 0;
}

}  // namespace plovik
