// Writes the rule files made for the sample ports into the folder given as the only
// argument, each under its own file name, so that udevadm can check them: every fix of each
// port as it is, and the latency and ModemManager fixes of each as if its timer were 16 ms
// and ModemManager used it. Prints the names.

#include <cstdio>
#include <fstream>
#include <string>

#include "fixes/sample_ports.h"
#include "fixes/udev_rules.h"
#include "fixes/usb_device_rules.h"

namespace {

bool Write(const std::string& dir, const plovik::UdevFix& fix) {
  const std::string name = fix.file.substr(fix.file.find_last_of('/') + 1);
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << fix.rule;
  std::printf("%s\n", name.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  bool written = true;
  for (const plovik::PortMatch& port : plovik::testing::SamplePorts()) {
    for (const plovik::UdevFix& fix : plovik::FixesForListedPort(port)) {
      written = Write(argv[1], fix) && written;
    }
    if (const std::optional<plovik::UdevFix> fix = plovik::AccessFix(port)) {
      written = Write(argv[1], *fix) && written;
    }
    // The same port with a slow FTDI latency timer, taken by ModemManager.
    plovik::PortMatch taken = port;
    taken.latencyTimerMs = 16;
    taken.modemManagerUses = true;
    for (const auto& fix : {plovik::LatencyFix(taken), plovik::ModemManagerIgnoreFix(taken)}) {
      if (fix) written = Write(argv[1], *fix) && written;
    }
  }
  return written ? 0 : 1;
}
