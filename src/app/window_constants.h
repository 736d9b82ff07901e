#pragma once

namespace plovik {

inline constexpr const char* kMenuClearList = "clear list";
inline constexpr const char* kMenuScanPorts = "scan ports";
inline constexpr const char* kMenuExit = "exit";

inline constexpr const char* kRowFontFamily = "Monospace";
inline constexpr int kRowFontPixels = 16;

inline constexpr int kRuleWidth = 150;
inline constexpr int kRuleHeight = 1;
inline constexpr int kRowsTopSpacing = 2;
inline constexpr int kRowsBottomSpacing = 2;
inline constexpr int kArrowRightSpacing = 2;

inline constexpr unsigned int kTickMilliseconds = 100;

// One window per X screen: the selection that says which process runs there, and how long
// a second start waits for a first one that is still starting to show its window.
inline constexpr const char* kInstanceName = "PLOVIK";
inline constexpr int kInstanceWaitMilliseconds = 5000;

// At exit, how long a clipboard manager may take to copy what we serve on the clipboard;
// one that answers takes a few milliseconds.
inline constexpr int kClipboardHandOverMilliseconds = 2000;

// The program's own options, as a user writes them; GOption knows the long ones by their
// names without the two dashes. Where the window opens (X programs spell it -geometry):
inline constexpr const char* kGeometryOption = "--geometry";
inline constexpr const char* kGeometryShortOption = "-geometry";
// The options that answer in the terminal and never open the display.
inline constexpr const char* kExplainOption = "--explain";
inline constexpr const char* kJsonOption = "--json";
inline constexpr const char* kHelpOption = "--help";
inline constexpr const char* kHelpShortOption = "-h";
inline constexpr const char* kVersionOption = "--version";
// What a refused option is told with, after its name: where to read what there is.
inline constexpr const char* kSeeHelp = "; see plovik --help";

}  // namespace plovik
