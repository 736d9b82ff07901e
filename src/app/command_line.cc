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

}  // namespace

bool TakeOwnOptions(int* argc, char** argv, Options* options, std::string* problem) {
  const std::string_view longForm = kGeometryOption;
  const std::string_view shortForm = kGeometryShortOption;
  int kept = 1;
  int i = 1;
  for (; i < *argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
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
  *argc = kept;
  argv[kept] = nullptr;
  return true;
}

}  // namespace plovik
