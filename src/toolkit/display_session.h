#pragma once

#include <string>

namespace plovik {

/// Sets the process up for the toolkit's start, before the display is opened: X11 first
/// (keep-above and placing work there, and Wayland sessions run Xwayland), a Wayland display
/// where no X display opens; and the accessibility bridge gets the address of the
/// accessibility bus, asked of the session bus with a bounded wait, or, where there is no
/// answer (no session bus, none that knows an accessibility bus, none that answers in
/// kAccessibilityBusWaitMs), stays unloaded, so it neither starts a bus, waits for one nor
/// warns about one. Call once, before the toolkit starts.
void PrepareDisplaySession();

/// The kind of display the toolkit opened.
enum class TDisplayKind { kX11, kWayland, kOther };

/// Which kind of display is open; kOther before one is.
TDisplayKind OpenDisplayKind();

/// The activation token the launcher handed this start (XDG_ACTIVATION_TOKEN, or
/// DESKTOP_STARTUP_ID, which the toolkit takes out of the environment when it starts), as
/// PrepareDisplaySession found it; empty for none, or for one that is not a short line of
/// printable ASCII. A Wayland compositor lets a window that shows it take the focus.
const std::string& LaunchActivationToken();

}  // namespace plovik
