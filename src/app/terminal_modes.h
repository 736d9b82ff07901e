#pragma once

#include "app/command_line.h"

namespace plovik {

/// Answers `options` in the terminal, for every mode but kWindow: the report (on standard
/// output; an unknown port name gets one line on standard error), the help (HelpText) or
/// the version. Touches no display and writes no banner. Returns the exit status: 0, or 1
/// for an unknown port name or a failed write.
int RunTerminalMode(const Options& options);

}  // namespace plovik
