#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plovik {
namespace {

struct Parsed {
  bool ok = false;
  Options options;
  std::string problem;
  std::vector<std::string> left;  // what stays for the toolkit, program name first
  bool terminated = false;        // argv[argc] is null
};

Parsed Take(std::vector<std::string> args) {
  args.insert(args.begin(), "plovik");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  Parsed p;
  p.ok = TakeOwnOptions(&argc, argv.data(), &p.options, &p.problem);
  if (p.ok) {
    const auto count = static_cast<size_t>(argc);
    for (size_t i = 0; i < count; ++i) p.left.emplace_back(argv[i]);
    p.terminated = argv[count] == nullptr;
  }
  return p;
}

TEST(TakeOwnOptions, TakesEachFormAndLeavesTheRestForTheToolkit) {
  const struct {
    std::vector<std::string> args;
    std::string geometry;
    std::vector<std::string> left;
  } cases[] = {
      {{}, "", {"plovik"}},
      {{"--geometry=-0+0"}, "-0+0", {"plovik"}},
      {{"--geometry", "-0-0"}, "-0-0", {"plovik"}},
      {{"-geometry", "+0-0"}, "+0-0", {"plovik"}},
      {{"--display=:1", "--geometry", "-0+0", "--sync"},
       "-0+0",
       {"plovik", "--display=:1", "--sync"}},
      {{"--geometry=+1+1", "-geometry", "+2+2"}, "+2+2", {"plovik"}},  // the last one wins
      // Not ours: a longer option name, and everything after "--".
      {{"--geometryx=+0+0"}, "", {"plovik", "--geometryx=+0+0"}},
      {{"--", "--geometry=150x81"}, "", {"plovik", "--", "--geometry=150x81"}},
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

TEST(TakeOwnOptions, RefusesWhatTheWindowCannotFollowInOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--geometry"}, "--geometry needs a position"},
      {{"--sync", "-geometry"}, "-geometry needs a position"},
      {{"--geometry="}, "not a position"},
      {{"--geometry=150x81"}, "size is fixed"},
      {{"--geometry", "150x81-0+0"}, "size is fixed"},
      {{"--geometry=+10"}, "both offsets"},
      {{"--geometry=+40000+0"}, "32767"},
      {{"--geometry=top-right"}, "not a position"},
      // A bad value is refused even when a good one follows it.
      {{"--geometry=corner", "--geometry=-0+0"}, "not a position"},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_FALSE(p.ok);
    EXPECT_NE(p.problem.find(c.says), std::string::npos) << p.problem;
    EXPECT_EQ(p.problem.find('\n'), std::string::npos) << "one line";
  }
}

TEST(TakeOwnOptions, TakesTheTerminalOptionsAndTheirName) {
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
      {{"-h", "--display=:1"}, Mode::kHelp, "", ReportFormat::kText},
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

TEST(TakeOwnOptions, RefusesWhatTheReportCannotFollow) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--json"}, "--json goes with --explain"},
      {{"--explain", "ttyUSB0", "ttyUSB1"}, "ttyUSB1: not an option of --explain"},
      {{"--explain", "--json", "ttyUSB0", "ttyUSB1"}, "ttyUSB0: not an option of --explain"},
      {{"--explain=ttyUSB0", "--json", "ttyUSB1"}, "ttyUSB1: not an option of --explain"},
      {{"--explain", "--display=:1"}, "--display=:1: not an option of --explain"},
  };
  for (const auto& c : cases) {
    const Parsed p = Take(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_FALSE(p.ok);
    EXPECT_EQ(p.problem, c.says);
  }
}

}  // namespace
}  // namespace plovik
