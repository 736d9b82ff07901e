#pragma once

namespace plovik {

// The words of the blank area's tooltip about ports that left and USB serial devices that
// have no port. Fields in braces are filled in by `FillText` (port_texts.h).

inline constexpr const char* kPortLeft = "{port} left {age}";
inline constexpr const char* kPortCameAndWent = "{port} came and went {age} (there {stay})";
inline constexpr const char* kPortNeverListed =
    "{port} came and went {age}, gone before it could be listed";
inline constexpr const char* kAgeJustNow = "just now";
inline constexpr const char* kAgeSeconds = "{n} s ago";
inline constexpr const char* kAgeMinutes = "{n} min ago";
inline constexpr const char* kReasonJoin = ": ";

inline constexpr const char* kUnplugged = "unplugged";
// What to do about brltty, after either line that blames it.
inline constexpr const char* kBrlttyAdvice =
    "\u2014 it drives braille displays; without one: sudo apt remove brltty";
inline constexpr const char* kTakenByBrltty = "taken by brltty (pid {pid}) {advice}";
inline constexpr const char* kTakenByProgram =
    "taken: a program drives USB {location} directly "
    "(usbfs)";
inline constexpr const char* kLetGo = "let go: USB {location} has no driver now";
inline constexpr const char* kRebound = "USB {location} is bound to {driver} now";
inline constexpr const char* kInterfaceGone = "USB {location} went away, its device stayed";

inline constexpr const char* kPortlessDevice = "USB {location} ({device}) has no port: {state}";
inline constexpr const char* kClaimedByBrltty = "claimed by brltty (pid {pid}) {advice}";
inline constexpr const char* kClaimedByProgram = "a program drives it directly (usbfs)";
inline constexpr const char* kNoDriver = "no driver";
inline constexpr const char* kNoDriverExpected = "no driver ({driver} serves such devices)";
inline constexpr const char* kErasedProductId =
    "no driver: its product id was erased; sudo modprobe {driver}, then echo {vendor} 0000 | "
    "sudo tee /sys/bus/usb-serial/drivers/{driver}/new_id";

}  // namespace plovik
