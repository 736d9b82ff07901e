#include "app/command_line.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plovik {
namespace {

struct Parsed {
  bool ok = false;
  Options options;
  std::string problem;
  std::vector<std::string> left;  // what no option took, program name first
  bool terminated = false;        // argv[argc] is null
};

// The GTK options given are --class and --name. --display is given once only: GTK keeps its
// value in a global that each parse overwrites without freeing the one before (the program
// parses once), and --gtk-module never, since a parse of it loads modules into the process.
Parsed Take(std::vector<std::string> args) {
  args.insert(args.begin(), "plovik");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  char** parsed = argv.data();
  Parsed p;
  p.ok = ParseCommandLine(&argc, &parsed, &p.options, &p.problem);
  if (p.ok) {
    const auto count = static_cast<size_t>(argc);
    for (size_t i = 0; i < count; ++i) p.left.emplace_back(parsed[i]);
    p.terminated = parsed[count] == nullptr;
  }
  return p;
}

TEST(ParseCommandLine, TakesEachFormAndGtksOwnOptions) {
  const struct {
    std::vector<std::string> args;
    std::string geometry;
    std::vector<std::string> left;
  } cases[] = {
      {{}, "", {"plovik"}},
      {{"--geometry=-0+0"}, "-0+0", {"plovik"}},
      {{"--geometry", "-0-0"}, "-0-0", {"plovik"}},
      {{"-geometry", "+0-0"}, "+0-0", {"plovik"}},
      // GTK's options are taken along with ours, with their values in either form.
      {{"--class=Plovik", "--geometry", "-0+0", "--name=plovik"}, "-0+0", {"plovik"}},
      {{"--class", "Plovik", "-geometry", "+0-0", "--name", "plovik"}, "+0-0", {"plovik"}},
      {{"--geometry=+1+1", "-geometry", "+2+2"}, "+2+2", {"plovik"}},  // the last one wins
      // What no option takes stays: a word, and everything after "--".
      {{"stray", "--geometry=-0+0"}, "-0+0", {"plovik", "stray"}},
      {{"--", "--geometry=150x81"}, "", {"plovik", "--", "--geometry=150x81"}},
      {{"--", "-geometry", "x"}, "", {"plovik", "--", "-geometry", "x"}},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_EQ(p.options.geometry, c.geometry);
    EXPECT_EQ(p.left, c.left);
    EXPECT_TRUE(p.terminated);
  }
}

TEST(ParseCommandLine, HandsGtkItsOptions) {
  // GTK's --name sets the program name the window manager sees, through GLib.
  const Parsed p = Take({"--name", "plovik-second", "--geometry=-0+0"});
  ASSERT_TRUE(p.ok) << p.problem;
  EXPECT_STREQ(g_get_prgname(), "plovik-second");
  EXPECT_EQ(p.left, std::vector<std::string>{"plovik"});
}

TEST(ParseCommandLine, RefusesWhatTheWindowCannotFollowInOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--geometry"}, "--geometry needs a position"},
      {{"--class=Plovik", "-geometry"}, "-geometry needs a position"},
      {{"--geometry="}, "not a position"},
      {{"--geometry=150x81"}, "size is fixed"},
      {{"--geometry", "150x81-0+0"}, "size is fixed"},
      {{"--geometry=+10"}, "both offsets"},
      {{"--geometry=+40000+0"}, "32767"},
      {{"--geometry=top-right"}, "not a position"},
      // A bad value is refused even when a good one follows it.
      {{"--geometry=corner", "--geometry=-0+0"}, "not a position"},
      // A value is taken as it comes, even one that reads as an option.
      {{"--geometry", "--geometry"}, "--geometry=--geometry: not a position"},
      // GOption's own words for GTK's options.
      {{"--display"}, "--display"},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_FALSE(p.ok);
    EXPECT_NE(p.problem.find(c.says), std::string::npos) << p.problem;
    EXPECT_EQ(p.problem.find('\n'), std::string::npos) << "one line";
  }
}

TEST(ParseCommandLine, RefusesAnUnknownOptionInEveryMode) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--explian"}, "unknown option --explian; see plovik --help"},
      {{"--bogus=1", "--geometry=-0+0"}, "unknown option --bogus; see plovik --help"},
      {{"--geometryx=+0+0"}, "unknown option --geometryx; see plovik --help"},
      {{"-x"}, "unknown option -x; see plovik --help"},
      {{"--help-all"}, "unknown option --help-all; see plovik --help"},
      // Before any check of the mode's own, and whatever the mode.
      {{"--explain", "--json", "--bogus"}, "unknown option --bogus; see plovik --help"},
      {{"--json", "--bogus"}, "unknown option --bogus; see plovik --help"},
      {{"--help", "--bogus"}, "unknown option --bogus; see plovik --help"},
      {{"--version", "--class=Plovik", "--versio"}, "unknown option --versio; see plovik --help"},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.problem, c.says);
  }
}

TEST(ParseCommandLine, TakesTheTerminalOptionsAndTheirName) {
  const struct {
    std::vector<std::string> args;
    Mode mode;
    std::string name;
    ReportFormat format;
  } cases[] = {
      {{}, Mode::kWindow, "", ReportFormat::kText},
      {{"--explain"}, Mode::kExplain, "", ReportFormat::kText},
      {{"--explain", "ttyUSB0"}, Mode::kExplain, "ttyUSB0", ReportFormat::kText},
      {{"--explain=/dev/ttyUSB0"}, Mode::kExplain, "/dev/ttyUSB0", ReportFormat::kText},
      // An option after --explain is no name for it.
      {{"--explain", "--json"}, Mode::kExplain, "", ReportFormat::kJson},
      {{"--json", "--explain", "/dev/serial/by-id/x"},
       Mode::kExplain,
       "/dev/serial/by-id/x",
       ReportFormat::kJson},
      // The name may also come after the options that follow --explain.
      {{"--explain", "--json", "ttyUSB0"}, Mode::kExplain, "ttyUSB0", ReportFormat::kJson},
      {{"--help"}, Mode::kHelp, "", ReportFormat::kText},
      {{"-h", "--class=Plovik"}, Mode::kHelp, "", ReportFormat::kText},
      {{"--explain", "--help"}, Mode::kHelp, "", ReportFormat::kText},  // help wins
      {{"--version"}, Mode::kVersion, "", ReportFormat::kText},
      {{"--version", "--geometry=-0+0"}, Mode::kVersion, "", ReportFormat::kText},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_EQ(p.options.mode, c.mode);
    EXPECT_EQ(p.options.explainName, c.name);
    EXPECT_EQ(p.options.format, c.format);
  }
}

TEST(ParseCommandLine, RefusesWhatTheReportCannotFollow) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--json"}, "--json goes with --explain"},
      {{"--explain", "ttyUSB0", "ttyUSB1"}, "ttyUSB1: not an option of --explain"},
      {{"--explain", "--json", "ttyUSB0", "ttyUSB1"}, "ttyUSB0: not an option of --explain"},
      {{"--explain=ttyUSB0", "--json", "ttyUSB1"}, "ttyUSB1: not an option of --explain"},
      // GTK's options are known, but go with the window only.
      {{"--explain", "--display=:1"}, "--display=:1: not an option of --explain"},
      {{"--explain", "--class", "Plovik", "ttyUSB0"}, "--class: not an option of --explain"},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.problem, c.says);
  }
}

TEST(HelpText, GivesTheUsageThenGtksOptions) {
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: plovik [--geometry POSITION] [GTK OPTIONS]\n", 0), 0u) << help;
  const auto gtk = help.find("\n  --display=");
  ASSERT_NE(gtk, std::string::npos) << help;
  EXPECT_GT(gtk, help.find("  --version  ")) << "GTK's options come after ours";
  for (const char* option : {"--class=", "--name=", "--gtk-module="}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // GOption's own usage line, and its entries for our options, are left out.
  EXPECT_EQ(help.find("Usage:", 1), std::string::npos) << help;
  EXPECT_EQ(help.find("--geometry="), std::string::npos) << help;
  EXPECT_TRUE(help.ends_with("\n") && !help.ends_with("\n\n")) << help;
}

}  // namespace
}  // namespace plovik
