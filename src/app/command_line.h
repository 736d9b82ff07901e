#pragma once

#include <string>

namespace plovik {

/// The program's own options; everything else on the command line is the toolkit's.
struct Options {
  /// Where the window opens, an X geometry string holding a position only ("-0+0");
  /// empty: centred on the screen.
  std::string geometry;
};

/// Takes the program's own options out of the command line: --geometry=G, --geometry G
/// and -geometry G (each is checked; the last one given wins). The other arguments stay, in their
/// order, for the toolkit, and argv[*argc] is left null; "--" and what follows it are not looked
/// at. Returns false with `problem` set to a one-line message for a missing value or one
/// that is not a position on the screen (a size is refused: the window's size is fixed).
/// Needs no display.
bool TakeOwnOptions(int* argc, char** argv, Options* options, std::string* problem);

}  // namespace plovik
