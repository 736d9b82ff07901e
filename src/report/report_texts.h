#pragma once

namespace plovik {

// The headings and words of the terminal report; the lines below them are the tooltips'.
inline constexpr const char* kReportIndent = "  ";
inline constexpr const char* kNoListedPorts = "no serial port is listed";
inline constexpr const char* kUnlistedHeading = "Not listed:";
inline constexpr const char* kPortlessHeading = "USB serial devices without a port:";
// Fields in braces are filled in by `FillText`.
inline constexpr const char* kFixHeading = "Fix for {name}: {what}";
inline constexpr const char* kFixedNameWhat = "the fixed name {link}";
inline constexpr const char* kAccessWhat = "access for the person at the desktop";
inline constexpr const char* kLatencyWhat = "the latency timer at {ms} ms";
inline constexpr const char* kModemManagerWhat = "ModemManager leaves its USB device alone";
inline constexpr const char* kRuleFileLabel = "rule file {file}:";
inline constexpr const char* kInstallLabel = "install:";
inline constexpr const char* kUndoLabel = "undo:";
inline constexpr const char* kUnknownPort = "plovik: {name}: no such serial port";

}  // namespace plovik
