#pragma once

#include <string>
#include <vector>

#include "facts/fact_paths.h"
#include "facts/hardware_database.h"
#include "os/clock.h"
#include "ports/port_paths.h"

namespace plovik {

/// Where the device facts are read, what time it is and where names a USB device does not
/// give itself come from: the real places, the millisecond clock and udev's hardware database
/// by default. Tests point the members at a temporary tree, a clock and a lookup of their own.
struct FactContext {
  PortRoots ports;                                                   ///< /dev and the TTY class
  std::string proc = kProcRoot;                                      ///< ends in '/'
  std::vector<std::string> lockDirs = {kRunLockRoot, kVarLockRoot};  ///< each ends in '/'
  std::string usbDevices = kUsbDevicesRoot;                          ///< ends in '/'
  std::string usbNodes = kUsbNodesRoot;                              ///< ends in '/'
  std::string udevData = kUdevDataRoot;                              ///< ends in '/'
  ClockFn clock = MilliClock;
  HardwareNameLookup lookup = HardwareDatabaseNames;
};

}  // namespace plovik
