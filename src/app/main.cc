// Plovik: an always-on-top window listing the serial ports the user can open.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app_icons.h"
#include "app/banner.h"
#include "app/form1.h"
#include "app/standard_descriptors.h"
#include "toolkit/application.h"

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
  // The banner goes out before the display is touched, so it is there even without one.
  if (!WriteBanner(stdout)) {
    std::fprintf(stderr, "plovik: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  Application().SetTitle("");
  Application().Initialize(&argc, &argv);
  int status = 0;
  {
    TForm1 form1;
    // Decoding and handing over eight icon images takes longer than showing the window,
    // so the icons follow right after it appears.
    form1.OnMapped = [&form1] { SetAppIcons(form1); };
    Application().SetMainForm(&form1);
    Application().Run();
  }
  if (!FinishOutput(stdout)) {
    std::fprintf(stderr, "plovik: cannot write to standard output: %s\n", std::strerror(errno));
    status = 1;
  }
  return status;
}
