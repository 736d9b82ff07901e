#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace plovik {

// The words of the port tooltips. The product and interface strings, names and numbers
// between them come from sysfs and the user databases.
inline constexpr const char* kProductInterfaceJoin = " — ";
inline constexpr const char* kFieldJoin = ", ";
inline constexpr const char* kSerialNumberLabel = "serial ";
inline constexpr const char* kDriverLabel = "driver ";
inline constexpr const char* kUsbLocationLabel = "USB ";
inline constexpr const char* kUartPortLabel = "port ";
inline constexpr const char* kUartMemoryLabel = "memory ";
inline constexpr const char* kUartIrqLabel = "irq ";
// The channel of a multi-channel FTDI chip ("channel B"), and how long it holds back
// received bytes; fields in braces are filled in by `FillText`.
inline constexpr const char* kFtdiChannelLabel = "channel ";
inline constexpr const char* kLatencyTimer = "latency timer {ms} ms";
inline constexpr const char* kMiddleClickCopies = "middle-click copies ";
// Marks a name the device does not give itself but the hardware database knows.
inline constexpr const char* kFromHardwareDatabase = " (from the hardware database)";
inline constexpr const char* kSharedByIdName =
    "this by-id name is shared by every adapter of this model: no serial number";
// Who holds a port; fields in braces are filled in by `FillText`.
inline constexpr const char* kOpenIn = "open in {command} (pid {pid})";
inline constexpr const char* kLockedBy = "locked by {command} (pid {pid})";
inline constexpr const char* kOpenAndLockedBy = "open in {command} (pid {pid}) and locked by it";
inline constexpr const char* kUnnamedProcess = "another process";
inline constexpr const char* kLockedByUnnamed = "locked by a process the kernel does not name";
// The name a port had before it came back under another, and who still holds the old node;
// a guess when nothing remembers the departure. Fields in braces are filled in by `FillText`.
inline constexpr const char* kWasNamedUntil = "was {old} until {time}";
inline constexpr const char* kMayHaveBeenNamed = "may have been {old}";
inline constexpr const char* kStillHolds = "{command} (pid {pid}) still holds {old}";
inline constexpr const char* kStillLocks = "{old} is still locked by {command} (pid {pid})";
inline constexpr const char* kFormerNameJoin = "; ";
/// The time a port left, as the local clock shows it (strftime).
inline constexpr const char* kClockTimeFormat = "%H:%M";
// What the middle-click line calls a copied link, which the tooltip lists above it.
inline constexpr const char* kCopiedByIdLink = "the by-id link";
inline constexpr const char* kCopiedByPathLink = "the by-path link";

inline constexpr const char* kEveryPortListed = "every serial port with a driver is listed";
inline constexpr const char* kNoHardware = "no hardware answers at this port";
// Fields in braces are filled in by `FillText`.
inline constexpr const char* kNoPermission =
    "no read and write permission (owner {owner}, group {group}, {mode}): {advice}";
inline constexpr const char* kGroupLacksPermission = "its group {group} may not read and write it";
inline constexpr const char* kRefusedInGroup = "access is refused although you are in {group}";
inline constexpr const char* kAddedAfterLogin =
    "you were added to {group} after this login: log out and in again";
inline constexpr const char* kAddUserToGroup = "sudo adduser {user} {group}";
// Where a tooltip points to the command that prints the fix for a port.
inline constexpr const char* kPointerJoin = "; ";
inline constexpr const char* kAccessFixPointer =
    "plovik --explain {name} prints a udev rule that grants access";
inline constexpr const char* kNameFixPointer =
    "plovik --explain {name} prints a udev rule for a fixed name";

/// `text` with each "{field}" of `fields` replaced by its value. Values are not searched
/// again, so a name that happens to contain a field's spelling stays as it is.
inline std::string FillText(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [field, value] : fields) {
      if (text.substr(at).starts_with(field)) {
        out += value;
        at += field.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace plovik
