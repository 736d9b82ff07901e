#include "facts/departure_cause.h"

#include <cstdio>

#include "facts/fact_constants.h"
#include "facts/sysfs_attributes.h"
#include "os/paths.h"

namespace plovik {

std::optional<pid_t> BrlttyHolding(const UsbDeviceFacts& device, const std::string& usbNodes,
                                   ProcessTable& processes) {
  const std::optional<pid_t> pid = processes.FindNamed(kBrlttyName);
  if (!pid) return std::nullopt;
  // brltty is blamed unless its descriptors, where they can be read, show it holds some
  // other device: a flashing or debugging tool may be what claimed this one.
  if (device.busnum && device.devnum) {
    char name[32];
    std::snprintf(name, sizeof name, "%03u/%03u", *device.busnum, *device.devnum);
    struct stat node = {};
    if (::stat((usbNodes + name).c_str(), &node) == 0 &&
        processes.Holds(*pid, node) == Holding::kHoldsNot) {
      return std::nullopt;
    }
  }
  return pid;
}

DepartureReason JudgeDeparture(const PortIdentity& gone, Teardown teardown,
                               const FactContext& context, ProcessTable& processes) {
  DepartureReason reason;
  if (!gone.interface || !gone.usbDevice) return reason;
  // The device number changes at every enumeration: the same number means the same plug.
  if (!IsDirectory(*gone.usbDevice) ||
      ReadDecimalAttribute(*gone.usbDevice + "/devnum") != gone.usb.devnum) {
    reason.cause = DepartureCause::kUnplugged;
    return reason;
  }
  reason.location = BaseName(*gone.interface);
  if (!IsDirectory(*gone.interface)) {
    reason.cause = DepartureCause::kInterfaceGone;
    return reason;
  }
  reason.driver = LinkTargetName(*gone.interface + "/driver");
  if (reason.driver == kUsbfsDriver) {
    reason.driver.reset();
    reason.brltty = BrlttyHolding(ReadUsbDevice(*gone.usbDevice), context.usbNodes, processes);
    reason.cause = reason.brltty ? DepartureCause::kTakenByBrltty : DepartureCause::kTakenByProgram;
  } else if (reason.driver) {
    reason.cause = DepartureCause::kRebound;
  } else if (teardown == Teardown::kOver) {
    // An unplugged device loses its driver links before its directories: only once that has
    // had time to finish does an interface without a driver mean it was let go.
    reason.cause = DepartureCause::kLetGo;
  }
  return reason;
}

}  // namespace plovik
