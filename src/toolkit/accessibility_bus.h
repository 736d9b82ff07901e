#pragma once

#include <optional>
#include <string>

namespace plovik {

/// How long the start waits, in all, for the session bus to say where the accessibility bus
/// is: a launcher already running answers at once, one the session bus starts for the
/// question within a few tens of milliseconds.
inline constexpr int kAccessibilityBusWaitMs = 1000;

/// The address of the session bus as the accessibility bridge would find it: the
/// DBUS_SESSION_BUS_ADDRESS variable, else the socket "bus" in $XDG_RUNTIME_DIR. Nothing
/// where neither is there; never starts a bus (no X11 autolaunch).
std::optional<std::string> SessionBusAddress();

/// The address of the accessibility bus, asked of the session bus at `sessionAddress` as the
/// accessibility bridge asks it (org.a11y.Bus.GetAddress, which may have the session bus
/// start the launcher). Nothing when the bus cannot be reached, knows no accessibility bus,
/// or has not answered within `waitMs` counted from the call, connecting included: a bus
/// that takes the connection and never answers costs `waitMs` and no more. Writes nothing
/// to stderr (why there is no answer goes to g_debug) and keeps no connection open.
std::optional<std::string> AskAccessibilityBusAddress(const std::string& sessionAddress,
                                                      int waitMs);

}  // namespace plovik
