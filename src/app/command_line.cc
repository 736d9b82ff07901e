#include "app/command_line.h"

#include <cstring>
#include <string_view>

#include "app/window_constants.h"
#include "toolkit/geometry.h"

namespace plovik {
namespace {

// Empty when `value` is a position the window can open at, else what is wrong with it.
std::string GeometryProblem(const std::string& value) {
  const std::string given = std::string(kGeometryOption) + "=" + value;
  switch (ClassifyGeometry(value)) {
    case TGeometryKind::kPosition:
      return {};
    case TGeometryKind::kHasSize:
      return given + ": the window's size is fixed; give a position only, such as -0+0";
    case TGeometryKind::kOneOffset:
      return given + ": a position needs both offsets, such as +0+0";
    case TGeometryKind::kOutOfRange:
      return given + ": offsets go up to 32767";
    case TGeometryKind::kMalformed:
      break;
  }
  return given + ": not a position such as -0+0 (the top right corner) or +20+40";
}

/// Takes `arg` (at argv[*i]) when it is one of the terminal options; false when it is not.
bool TakeTerminalOption(std::string_view arg, int* i, int argc, char** argv, Options* options,
                        bool* help, bool* version, bool* json) {
  const std::string_view explain = kExplainOption;
  if (arg == kHelpOption || arg == kHelpShortOption) {
    *help = true;
  } else if (arg == kVersionOption) {
    *version = true;
  } else if (arg == kJsonOption) {
    *json = true;
  } else if (arg == explain) {
    options->mode = Mode::kExplain;
    // A name may follow; an option may not be taken for one.
    if (*i + 1 < argc && argv[*i + 1][0] != '-') options->explainName = argv[++*i];
  } else if (arg.starts_with(explain) && arg.size() > explain.size() &&
             arg[explain.size()] == '=') {
    options->mode = Mode::kExplain;
    options->explainName = std::string(arg.substr(explain.size() + 1));
  } else {
    return false;
  }
  return true;
}

/// Settles the mode once every option is read; false with `problem` set when the options
/// do not go together.
bool SettleMode(bool help, bool version, bool json, int kept, char** argv, Options* options,
                std::string* problem) {
  if (help) {
    options->mode = Mode::kHelp;
    return true;
  }
  if (version) {
    options->mode = Mode::kVersion;
    return true;
  }
  if (json) {
    if (options->mode != Mode::kExplain) {
      *problem = std::string(kJsonOption) + " goes with " + kExplainOption;
      return false;
    }
    options->format = ReportFormat::kJson;
  }
  if (options->mode == Mode::kExplain && kept > 1) {
    *problem = std::string(argv[1]) + ": not an option of " + kExplainOption;
    return false;
  }
  return true;
}

}  // namespace

bool TakeOwnOptions(int* argc, char** argv, Options* options, std::string* problem) {
  const std::string_view longForm = kGeometryOption;
  const std::string_view shortForm = kGeometryShortOption;
  bool help = false;
  bool version = false;
  bool json = false;
  int kept = 1;
  int i = 1;
  for (; i < *argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (TakeTerminalOption(arg, &i, *argc, argv, options, &help, &version, &json)) continue;
    const char* value = nullptr;
    if (arg == longForm || arg == shortForm) {
      if (i + 1 >= *argc) {
        *problem = std::string(arg) + " needs a position, such as " + std::string(arg) + " -0+0";
        return false;
      }
      value = argv[++i];  // taken as it is, even when it starts with '-', as "-0+0" does
    } else if (arg.starts_with(longForm) && arg.size() > longForm.size() &&
               arg[longForm.size()] == '=') {
      value = argv[i] + longForm.size() + 1;
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    *problem = GeometryProblem(value);
    if (!problem->empty()) return false;
    options->geometry = value;
  }
  for (; i < *argc; ++i) argv[kept++] = argv[i];
  // The report's port may also follow the options given after --explain, as in
  // "--explain --json ttyUSB0": one word left over, and no name yet.
  if (options->mode == Mode::kExplain && options->explainName.empty() && kept == 2 &&
      argv[1][0] != '-') {
    options->explainName = argv[1];
    kept = 1;
  }
  *argc = kept;
  argv[kept] = nullptr;
  return SettleMode(help, version, json, kept, argv, options, problem);
}

}  // namespace plovik
