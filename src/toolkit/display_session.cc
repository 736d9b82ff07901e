#include "toolkit/display_session.h"

#include <gdk/gdk.h>
#include <sys/stat.h>

#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace plovik {
namespace {

bool IsSet(const char* name) {
  const char* value = g_getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether the accessibility bridge could find its bus: given outright, or through a session
// bus, named or at its usual place. Without one the bridge would try to start a session bus
// (an autolaunch under X) and warn "Couldn't connect to accessibility bus" on stderr.
bool AccessibilityBusReachable() {
  if (IsSet("AT_SPI_BUS_ADDRESS") || IsSet("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void PrepareDisplaySession() {
  gdk_set_allowed_backends("x11,wayland");
  // The window is drawn with cairo alone. Unless told not to, GDK probes OpenGL when it
  // opens an X display to rank the visuals, which loads the system's GL driver: with Mesa's
  // software driver that is LLVM, tens of megabytes resident and a slower start, for
  // nothing here. A user's own setting stays as it is.
  g_setenv("GDK_GL", "disable", FALSE);
  // The bridge reads this when GTK loads it; a user's own setting stays as it is.
  if (!AccessibilityBusReachable()) g_setenv("NO_AT_BRIDGE", "1", FALSE);
}

TDisplayKind OpenDisplayKind() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return TDisplayKind::kOther;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) return TDisplayKind::kX11;
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) return TDisplayKind::kWayland;
#endif
  return TDisplayKind::kOther;
}

}  // namespace plovik
