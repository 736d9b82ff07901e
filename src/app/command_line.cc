#include "app/command_line.h"

#include <glib.h>

#include <string_view>
#include <utility>
#include <vector>

#include "app/window_constants.h"
#include "os/glib_owner.h"
#include "toolkit/application.h"
#include "toolkit/geometry.h"

namespace plovik {
namespace {

constexpr const char* kUsage =
    "Usage: plovik [--geometry POSITION] [GTK OPTIONS]\n"
    "       plovik --explain [NAME] [--json]\n"
    "       plovik --help | --version\n"
    "\n"
    "Without options, opens a small always-on-top window listing the serial ports you can\n"
    "open; its tooltips say which device a port is, who holds it and why a TTY is not listed.\n"
    "\n"
    "  --geometry POSITION  where the window opens, such as -0+0 (the top right corner)\n"
    "  --explain [NAME]     print what the tooltips know, and udev rules ready to install:\n"
    "                       every port, or only the port NAME (ttyUSB0, /dev/ttyUSB0 or a\n"
    "                       link to it such as /dev/serial/by-id/...); needs no display\n"
    "                       and never opens a port\n"
    "  --json               with --explain: the same as JSON, for scripts\n"
    "  -h, --help           print this help, with GTK's options below\n"
    "  --version            print the version\n"
    "\n"
    "GTK's own options, listed below, go with the window; any other option is refused.\n";

using ContextOwner = GlibOwner<GOptionContext, g_option_context_free>;

/// What the program's own options write while GOption reads them.
struct Reading {
  Options* options;
  gboolean help = FALSE;
  gboolean version = FALSE;
  gboolean json = FALSE;
  /// A value was refused in our own words (the GError's message), rather than GOption's.
  bool refused = false;
};

/// GOption knows a long option by its name without the two dashes.
constexpr const char* LongName(const char* option) { return option + 2; }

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

gboolean TakeGeometry(const char* /*name*/, const char* value, gpointer data, GError** error) {
  auto* reading = static_cast<Reading*>(data);
  const std::string problem = GeometryProblem(value);
  if (!problem.empty()) {
    reading->refused = true;
    g_set_error_literal(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, problem.c_str());
    return FALSE;
  }
  reading->options->geometry = value;
  return TRUE;
}

gboolean TakeExplain(const char* /*name*/, const char* value, gpointer data, GError** /*error*/) {
  auto* reading = static_cast<Reading*>(data);
  reading->options->mode = Mode::kExplain;
  if (value != nullptr) reading->options->explainName = value;
  return TRUE;
}

/// A context holding the program's own options, writing into `reading`. --help is ours
/// (GOption's own would print its text and call exit()), and what the context does not know
/// stays in argv, to be refused in one line of ours once the parse is over.
ContextOwner OwnOptionsContext(Reading* reading) {
  ContextOwner context(g_option_context_new(nullptr));
  g_option_context_set_help_enabled(context.get(), FALSE);
  g_option_context_set_ignore_unknown_options(context.get(), TRUE);
  // Hidden: the usage text says what they are; GOption lists only the toolkit's options.
  // G_OPTION_FLAG_FILENAME hands over the bytes as given, with no conversion from the
  // locale's character set, which could fail on a name.
  constexpr int kOwn = G_OPTION_FLAG_HIDDEN;
  const GOptionEntry entries[] = {
      {LongName(kGeometryOption), 0, kOwn | G_OPTION_FLAG_FILENAME, G_OPTION_ARG_CALLBACK,
       reinterpret_cast<gpointer>(&TakeGeometry), nullptr, nullptr},
      {LongName(kExplainOption), 0, kOwn | G_OPTION_FLAG_FILENAME | G_OPTION_FLAG_OPTIONAL_ARG,
       G_OPTION_ARG_CALLBACK, reinterpret_cast<gpointer>(&TakeExplain), nullptr, nullptr},
      {LongName(kJsonOption), 0, kOwn, G_OPTION_ARG_NONE, &reading->json, nullptr, nullptr},
      {LongName(kHelpOption), kHelpShortOption[1], kOwn, G_OPTION_ARG_NONE, &reading->help, nullptr,
       nullptr},
      {LongName(kVersionOption), 0, kOwn, G_OPTION_ARG_NONE, &reading->version, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  GOptionGroup* own = g_option_group_new("plovik", "", "", reading, nullptr);
  g_option_group_add_entries(own, entries);
  g_option_context_set_main_group(context.get(), own);
  return context;
}

/// The first argument GOption left that looks like an option, before "--"; null if none.
const char* FirstUnknownOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    // A lone "-" is a word, as it is to other programs.
    if (arg.size() > 1 && arg[0] == '-') return argv[i];
  }
  return nullptr;
}

/// Settles what --explain reports on, from `given` (the command line as GOption got it):
/// what the program's own options leave of it may be one word, the port, when no name
/// followed --explain, and nothing else, not even a toolkit option.
bool SettleReport(std::vector<char*> given, Options* options, std::string* problem) {
  Options unused;
  Reading reading{&unused};
  const ContextOwner own = OwnOptionsContext(&reading);
  int count = static_cast<int>(given.size()) - 1;
  char** rest = given.data();
  GError* failure = nullptr;
  if (!g_option_context_parse(own.get(), &count, &rest, &failure)) {
    const ErrorOwner owner(failure);
    *problem = failure->message;
    return false;
  }
  // The report's port may also follow the options given after --explain, as in
  // "--explain --json ttyUSB0": one word left over, and no name yet.
  if (options->explainName.empty() && count == 2 && rest[1][0] != '-') {
    options->explainName = rest[1];
    count = 1;
  }
  if (count > 1) {
    *problem = std::string(rest[1]) + ": not an option of " + kExplainOption;
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int* argc, char*** argv, Options* options, std::string* problem) {
  // GOption has no long option with one dash, so X's -geometry is read as --geometry.
  static std::string longSpelling = kGeometryOption;
  const std::string_view last = *argc > 1 ? (*argv)[*argc - 1] : "";
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    if (arg == "--") break;
    if (arg == kGeometryShortOption) (*argv)[i] = longSpelling.data();
  }
  // The command line as GOption gets it, for the check of what --explain leaves.
  std::vector<char*> given(*argv, *argv + *argc + 1);

  Reading reading{options};
  const ContextOwner context = OwnOptionsContext(&reading);
  g_option_context_add_group(context.get(), Application().OptionGroup());
  GError* failure = nullptr;
  if (!g_option_context_parse(context.get(), argc, argv, &failure)) {
    const ErrorOwner owner(failure);
    // GOption's own "Missing argument for --geometry" names no value to try.
    if (!reading.refused && (last == kGeometryOption || last == kGeometryShortOption)) {
      *problem = std::string(last) + " needs a position, such as " + std::string(last) + " -0+0";
    } else {
      *problem = failure->message;
    }
    return false;
  }
  if (const char* unknown = FirstUnknownOption(*argc, *argv)) {
    const std::string_view arg = unknown;
    *problem = "unknown option " + std::string(arg.substr(0, arg.find('='))) + kSeeHelp;
    return false;
  }
  if (reading.help) {
    options->mode = Mode::kHelp;
    return true;
  }
  if (reading.version) {
    options->mode = Mode::kVersion;
    return true;
  }
  if (reading.json) {
    if (options->mode != Mode::kExplain) {
      *problem = std::string(kJsonOption) + " goes with " + kExplainOption;
      return false;
    }
    options->format = ReportFormat::kJson;
  }
  if (options->mode == Mode::kExplain) return SettleReport(std::move(given), options, problem);
  return true;
}

std::string HelpText() {
  Options unused;
  Reading reading{&unused};
  const ContextOwner context = OwnOptionsContext(&reading);
  GOptionGroup* toolkit = Application().OptionGroup();
  g_option_context_add_group(context.get(), toolkit);
  const StringOwner listing(g_option_context_get_help(context.get(), FALSE, toolkit));
  // GOption heads the listing with a usage line of its own, the one ours replaces.
  std::string_view text = listing.get();
  if (const auto body = text.find("\n\n"); body != std::string_view::npos) {
    text.remove_prefix(body + 2);
  }
  while (text.ends_with("\n\n")) text.remove_suffix(1);
  return std::string(kUsage) + "\n" + std::string(text);
}

}  // namespace plovik
