#include "toolkit/display_session.h"

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "toolkit/accessibility_bus.h"

namespace plovik {
namespace {

bool IsSet(const char* name) {
  const char* value = g_getenv(name);
  return value != nullptr && *value != '\0';
}

// GTK loads the accessibility bridge as it starts, and the bridge looks for its bus on its
// own: without a session bus it has one started (an autolaunch under X), where the session
// bus knows no accessibility bus it warns on stderr, and a session bus that takes the
// connection and never answers holds the start for ever. So the question is asked first,
// with a bounded wait, and the answer handed over through what the bridge reads before
// anything else: the bus's address in AT_SPI_BUS_ADDRESS, or NO_AT_BRIDGE where there is no
// answer. A user's own setting of either stays as it is.
void ChooseAccessibilityBus() {
  if (IsSet("NO_AT_BRIDGE") || IsSet("AT_SPI_BUS_ADDRESS")) return;
  std::optional<std::string> address;
  if (const std::optional<std::string> session = SessionBusAddress()) {
    address = AskAccessibilityBusAddress(*session, kAccessibilityBusWaitMs);
  }
  if (address) {
    g_setenv("AT_SPI_BUS_ADDRESS", address->c_str(), TRUE);
  } else {
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
  }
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
  // The window is drawn with cairo alone. Unless told not to, GDK probes OpenGL when it
  // opens an X display to rank the visuals, which loads the system's GL driver: with Mesa's
  // software driver that is LLVM, tens of megabytes resident and a slower start, for
  // nothing here. A user's own setting stays as it is.
  g_setenv("GDK_GL", "disable", FALSE);
  ChooseAccessibilityBus();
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
