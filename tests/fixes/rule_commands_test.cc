/*
 * Runs the shell commands made for udev rule fixes under real /bin/sh and /bin/bash. sudo,
 * udevadm, tee and rm are replaced by shell functions that log their arguments, to check that each
 * word reaches its command intact whatever a port name holds. ShellQuote is checked first, by
 * having sh print back each quoted word. Then each fix's install and undo commands are
 * syntax-checked with -n and run, and the logged calls and the text given to tee are compared with
 * the expected calls and rule.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixes/rule_text.h"
#include "fixes/sample_ports.h"
#include "fixes/udev_rules.h"
#include "fixes/usb_device_rules.h"
#include "support/scoped_temp_dir.h"

namespace plovik {
namespace {

using testing::BuiltInUart;
using testing::Ft2232SecondChannel;
using testing::Ft232WithSerial;
using testing::ScopedTempDir;

// Reads the whole file as bytes, so NULs and newlines in the logs are kept.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// Runs `shell` on `script` in `dir` (as "shell [-n] script"); its exit status.
int RunSh(const ScopedTempDir& dir, const std::string& script, bool syntaxOnly,
          const std::string& shell = "/bin/sh") {
  WriteFile(dir.path() / "script", script);
  // cd into the folder makes script, calls, written and stderr all land there; stderr is kept for
  // failure messages.
  const std::string command = "cd " + ShellQuote(dir.path().string()) + " && " + shell + " " +
                              (syntaxOnly ? "-n " : "") + "./script 2>stderr";
  // std::system returns a wait status; a shell killed by a signal gives -1.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// sudo runs its command here; udevadm, tee and rm only say how they were called: each call
// is a line of its name and arguments, each followed by a NUL. tee keeps what it was given.
constexpr const char* kFakeCommands =
    R"(log() { for a in "$@"; do printf '%s\0' "$a"; done >>calls; echo >>calls; }
sudo() { "$@"; }
udevadm() { log udevadm "$@"; }
tee() { log tee "$@"; cat >>written; }
rm() { log rm "$@"; }
)";

// Builds one expected log line the way log() writes it: each argument followed by a NUL, then the
// newline from echo.
std::string Call(const std::vector<std::string>& argv) {
  std::string call;
  for (const std::string& arg : argv) call += arg + '\0';
  return call + "\n";
}

TEST(ShellQuote, GivesShExactlyTheWord) {
  ScopedTempDir dir;
  const std::vector<std::string> words = {"plain",      "/sys/class/tty/ttyUSB0",
                                          "with space", "it's",
                                          "\"double\"", "a'b'c",
                                          "$HOME",      "`id`",
                                          "$(id)",      "a\\b",
                                          "*",          "~",
                                          "",           "-n",
                                          "x;y|z&",     "\ttab",
                                          "line\nfeed", "'",
                                          "!event",     "#comment"};
  // The script loops over the quoted words and prints each followed by a NUL. A word split, joined
  // or expanded by sh would break the byte-for-byte match, and so would an empty word that
  // vanished.
  std::string script = "for a in";
  std::string expected;
  for (const std::string& word : words) {
    script += " " + ShellQuote(word);
    expected += word + '\0';
  }
  script += "; do printf '%s\\0' \"$a\"; done >out\n";
  ASSERT_EQ(RunSh(dir, script, false), 0) << ReadFile(dir.path() / "stderr");
  EXPECT_EQ(ReadFile(dir.path() / "out"), expected);
  // A path made only of plain characters comes back unquoted.
  EXPECT_EQ(ShellQuote("/etc/udev/rules.d/99-plovik-a_b-c.rules"),
            "/etc/udev/rules.d/99-plovik-a_b-c.rules");
}

/// Runs the install and then the undo commands of `fix` on the fake commands under `shell`;
/// the folder they ran in.
void RunFix(const UdevFix& fix, const std::string& shell, const ScopedTempDir& dir) {
  // Install and undo go into one script, so the calls log shows both in order.
  std::string commands;
  for (const std::string& command : fix.install) commands += command + "\n";
  for (const std::string& command : fix.undo) commands += command + "\n";
  // The -n pass reports a syntax error on its own before anything runs.
  ASSERT_EQ(RunSh(dir, commands, true, shell), 0) << ReadFile(dir.path() / "stderr");
  // The fake functions come first in the script, so they take the place of the real commands for
  // everything after them.
  ASSERT_EQ(RunSh(dir, kFakeCommands + commands, false, shell), 0)
      << ReadFile(dir.path() / "stderr");
}

TEST(FixCommands, InstallAndUndoPassTheIntendedArguments) {
  PortMatch spaced = Ft232WithSerial();
  // The names carry spaces, both kinds of quote, $ and backquotes, which only survive correct
  // quoting.
  spaced.name = "tty USB'0 \"a\" $x";
  PortMatch channel = Ft2232SecondChannel();
  channel.name = "ttyUSB`id`";
  std::vector<UdevFix> fixes = FixesForListedPort(spaced);
  for (const UdevFix& fix : FixesForListedPort(channel)) fixes.push_back(fix);
  fixes.push_back(*AccessFix(BuiltInUart()));
  ASSERT_EQ(fixes.size(), 3u);
  // names[i] assumes the fixes come one per port, in the order they were pushed.
  const std::vector<std::string> names = {spaced.name, channel.name, "ttyS0"};
  // The commands are pasted into a terminal, where the shell is often bash.
  for (const std::string shell : {"/bin/sh", "/bin/bash"}) {
    for (std::size_t i = 0; i < fixes.size(); ++i) {
      const UdevFix& fix = fixes[i];
      SCOPED_TRACE(shell + " " + fix.file);
      ScopedTempDir dir;
      ASSERT_NO_FATAL_FAILURE(RunFix(fix, shell, dir));

      const std::string trigger = "/sys/class/tty/" + names[i];
      const std::string reload = Call({"udevadm", "control", "--reload"});
      const std::string add = Call({"udevadm", "trigger", "--action=add", trigger});
      // Each fix writes its file, reloads and triggers the tty, then removes the file, reloads and
      // triggers again.
      EXPECT_EQ(ReadFile(dir.path() / "calls"),
                Call({"tee", fix.file}) + reload + add + Call({"rm", fix.file}) + reload + add);
      // The here-document hands tee the rule, byte for byte.
      EXPECT_EQ(ReadFile(dir.path() / "written"), fix.rule);
    }
  }
}

TEST(FixCommands, LatencyUndoPutsTheOldTimerBack) {
  PortMatch port = Ft2232SecondChannel();
  port.name = "tty USB'3 $x";
  // The timer value of 16 is what the undo must write back.
  port.latencyTimerMs = 16;
  const std::optional<UdevFix> fix = LatencyFix(port);
  ASSERT_TRUE(fix);
  for (const std::string shell : {"/bin/sh", "/bin/bash"}) {
    SCOPED_TRACE(shell);
    ScopedTempDir dir;
    ASSERT_NO_FATAL_FAILURE(RunFix(*fix, shell, dir));
    const std::string tty = "/sys/class/tty/" + port.name;
    const std::string reload = Call({"udevadm", "control", "--reload"});
    // This undo ends by writing the timer through tee to the device's latency_timer file instead
    // of triggering again.
    EXPECT_EQ(ReadFile(dir.path() / "calls"),
              Call({"tee", fix->file}) + reload +
                  Call({"udevadm", "trigger", "--action=add", tty}) + Call({"rm", fix->file}) +
                  reload + Call({"tee", tty + "/device/latency_timer"}));
    // tee appends everything it is given, so written holds the rule followed by "16\n" from the
    // undo.
    EXPECT_EQ(ReadFile(dir.path() / "written"), fix->rule + "16\n");
  }
}

TEST(FixCommands, ModemManagerRuleReplaysTheUsbDevice) {
  PortMatch port = Ft232WithSerial();
  port.name = "ttyACM`id`";
  port.modemManagerUses = true;
  const std::optional<UdevFix> fix = ModemManagerIgnoreFix(port);
  ASSERT_TRUE(fix);
  ScopedTempDir dir;
  ASSERT_NO_FATAL_FAILURE(RunFix(*fix, "/bin/sh", dir));
  const std::string reload = Call({"udevadm", "control", "--reload"});
  // This rule is replayed through the USB device 1-1.4, not through the tty, so the odd port name
  // never reaches the trigger.
  const std::string add =
      Call({"udevadm", "trigger", "--action=add", "/sys/bus/usb/devices/1-1.4"});
  EXPECT_EQ(ReadFile(dir.path() / "calls"),
            Call({"tee", fix->file}) + reload + add + Call({"rm", fix->file}) + reload + add);
  EXPECT_EQ(ReadFile(dir.path() / "written"), fix->rule);
}

}  // namespace
}  // namespace plovik
