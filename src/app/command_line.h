#pragma once

#include <string>

namespace plovik {

/// What the program is asked to do.
enum class Mode {
  kWindow,   ///< open the window (the default)
  kExplain,  ///< print what the tooltips know, and the fixes
  kHelp,     ///< print the usage
  kVersion,  ///< print the version
};

/// How a report is written.
enum class ReportFormat { kText, kJson };

/// The program's own options; everything else on the command line is the toolkit's.
struct Options {
  Mode mode = Mode::kWindow;
  /// With kExplain: the port to report on alone ("ttyUSB0", "/dev/ttyUSB0", a link); empty:
  /// every port.
  std::string explainName;
  ReportFormat format = ReportFormat::kText;
  /// Where the window opens, an X geometry string holding a position only ("-0+0");
  /// empty: centred on the screen.
  std::string geometry;
};

/// Takes the program's own options out of the command line: --geometry=G, --geometry G
/// and -geometry G (each is checked; the last one given wins); --explain [NAME] or
/// --explain=NAME (NAME: the next argument unless it starts with '-', or else the one word
/// left over once every option is taken), --json (only with --explain), --help or -h, --version.
/// --help wins over everything, then --version. In a mode other than kWindow no argument may be
/// left for the toolkit. The other arguments stay, in their order, for the toolkit, and argv[*argc]
/// is left null; "--" and what follows it are not looked at. Returns false with `problem` set to a
/// one-line message for a missing value or one that is not a position on the screen (a size is
/// refused: the window's size is fixed). Needs no display.
bool TakeOwnOptions(int* argc, char** argv, Options* options, std::string* problem);

}  // namespace plovik
