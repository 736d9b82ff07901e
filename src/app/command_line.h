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

/// What the command line asks for: the program's own options (GTK's are taken by the
/// toolkit as the line is read).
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

/// Reads the command line through one GOptionContext that holds the program's own options
/// and the toolkit's option group (TApplication::OptionGroup), so GTK's standard options
/// (--display, --class, --name, --gtk-module, ...) are taken here too and the toolkit is
/// ready, without a display, when this returns.
///
/// The program's own: --geometry=G, --geometry G and -geometry G (each is checked; the last
/// one given wins); --explain [NAME] or --explain=NAME (NAME: the next argument unless it
/// starts with '-', or else the one word left over once every option is taken), --json (only
/// with --explain), --help or -h, --version. --help wins over everything but an unknown
/// option, then --version. With --explain nothing else may be given, a toolkit option
/// neither. What no option takes stays in argv, in its order, with "--" and what follows it,
/// which is not looked at; argv[*argc] is null.
///
/// Returns false with `problem` set to one line (without "plovik: ") for an unknown option
/// ("unknown option --explian; see plovik --help"), a missing value, a --geometry value that
/// is not a position on the screen (a size is refused: the window's size is fixed), or options
/// that do not go together. Opens no display and writes nothing.
bool ParseCommandLine(int* argc, char*** argv, Options* options, std::string* problem);

/// The text --help prints: the program's usage, then the toolkit's own options as GTK lists
/// them. Opens no display.
std::string HelpText();

}  // namespace plovik
