// Plovik: an always-on-top window listing the serial ports the user can open.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/app_icons.h"
#include "app/banner.h"
#include "app/command_line.h"
#include "app/form1.h"
#include "app/standard_descriptors.h"
#include "app/terminal_modes.h"
#include "app/window_constants.h"
#include "toolkit/application.h"
#include "toolkit/clipboard.h"
#include "toolkit/display_session.h"
#include "toolkit/instance.h"

namespace {

// Exit status for a command line the program cannot follow.
constexpr int kUsageStatus = 2;

// Whatever the banner left buffered goes out now; a failure there makes the status 1.
int Finish(int status) {
  if (!plovik::FinishOutput(stdout)) {
    std::fprintf(stderr, "plovik: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace plovik;
  switch (SecureStandardDescriptors()) {
    case StandardDescriptors::kReady:
      break;
    case StandardDescriptors::kNoOutput:
      std::fprintf(stderr, "plovik: standard output is not open\n");
      return 1;
    case StandardDescriptors::kCannotOpenNull:
      std::fprintf(stderr, "plovik: cannot open %s: %s\n", kNullDevice, std::strerror(errno));
      return 1;
  }
  // The command line is read, GTK's options with it, before anything is written and before
  // the display is opened: a command line the program cannot follow is told in one line,
  // with no banner. The terminal options answer without the banner and without a display.
  Options options;
  std::string problem;
  if (!ParseCommandLine(&argc, &argv, &options, &problem)) {
    std::fprintf(stderr, "plovik: %s\n", problem.c_str());
    return kUsageStatus;
  }
  if (options.mode != Mode::kWindow) {
    // Reading GTK's options readied GTK, which ignores SIGPIPE from then on; a report piped
    // into `head` ends quietly, as any terminal program's output does.
    std::signal(SIGPIPE, SIG_DFL);
    return RunTerminalMode(options);
  }
  // The banner goes out before the display is touched, so it is there even without one.
  if (!WriteBanner(stdout)) {
    std::fprintf(stderr, "plovik: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  Application().SetTitle("");
  Application().Initialize(&argc, &argv);

  // One window per screen: a second start only brings the first one's window forward,
  // before anything of its own could touch a port or the sound device.
  std::optional<TInstance> instance;
  instance.emplace(kInstanceName);
  switch (instance->ClaimOrActivate(std::chrono::milliseconds(kInstanceWaitMilliseconds))) {
    case TInstance::TClaim::kFirst:
      break;
    case TInstance::TClaim::kActivated:
      std::fprintf(stderr, "plovik: already running on %s; its window is brought to the front\n",
                   instance->DisplayName().c_str());
      return Finish(0);
    case TInstance::TClaim::kNoWindow:
      std::fprintf(stderr, "plovik: already running on %s; its window has not appeared yet\n",
                   instance->DisplayName().c_str());
      return Finish(0);
  }
  if (OpenDisplayKind() == TDisplayKind::kWayland)
    std::fprintf(stderr, "plovik: on Wayland the window cannot stay above other windows\n");

  {
    TForm1 form1;
    form1.Position = options.geometry;
    // Decoding and handing over eight icon images takes longer than showing the window,
    // so the icons follow right after it appears.
    form1.OnMapped = [&form1, &instance] {
      instance->Publish(form1);
      SetAppIcons(form1);
    };
    Application().SetMainForm(&form1);
    Application().Run();
  }
  // The window and its timers are gone, and with the claim the display is free for the
  // next start; what the last click copied stays on the clipboard where the desktop runs a
  // clipboard manager to keep it.
  instance.reset();
  TClipboard::HandToManager(std::chrono::milliseconds(kClipboardHandOverMilliseconds));
  return Finish(0);
}
