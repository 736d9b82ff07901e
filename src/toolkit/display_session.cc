#include "toolkit/display_session.h"

#include <gdk/gdk.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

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

// Tokens are opaque to clients; compositors make them short and printable.
constexpr std::size_t kMostToken = 255;

std::string& TokenFound() {
  static std::string token;
  return token;
}

bool PrintableLine(const char* text) {
  const std::string_view t(text);
  if (t.empty() || t.size() > kMostToken) return false;
  for (char c : t) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

const std::string& LaunchActivationToken() { return TokenFound(); }

void PrepareDisplaySession() {
  // Read before the toolkit starts, which takes DESKTOP_STARTUP_ID out of the environment.
  // XDG_ACTIVATION_TOKEN is meant for this process alone, so its children never see it.
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = g_getenv(name);
    if (value != nullptr && PrintableLine(value) && TokenFound().empty()) TokenFound() = value;
  }
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  gdk_set_allowed_backends("x11,wayland");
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
