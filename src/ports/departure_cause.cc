#include "ports/departure_cause.h"

#include "ports/departure_texts.h"
#include "ports/port_texts.h"
#include "ports/process_names.h"
#include "ports/sysfs_attributes.h"

namespace plovik {

std::string UsbfsHolder(const char* brlttyText, const std::string& otherwise,
                        const UsbRoots& roots) {
  if (const std::optional<pid_t> pid = FindProcessNamed(kBrlttyName, roots.processes)) {
    return FillText(brlttyText, {{"{pid}", std::to_string(*pid)}});
  }
  return otherwise;
}

std::string JudgeDeparture(const PortIdentity& gone, Teardown teardown, const UsbRoots& roots) {
  if (!gone.interface || !gone.usbDevice) return {};
  // The device number changes at every enumeration: the same number means the same plug.
  if (!IsDirectory(*gone.usbDevice) || ReadAttribute(*gone.usbDevice + "/devnum") != gone.devnum) {
    return kUnplugged;
  }
  const std::string location = BaseName(*gone.interface);
  if (!IsDirectory(*gone.interface)) {
    return FillText(kInterfaceGone, {{"{location}", location}});
  }
  const std::optional<std::string> driver = LinkTargetName(*gone.interface + "/driver");
  if (driver == kUsbfsDriver) {
    return UsbfsHolder(kTakenByBrltty, FillText(kTakenByProgram, {{"{location}", location}}),
                       roots);
  }
  if (driver) return FillText(kRebound, {{"{location}", location}, {"{driver}", *driver}});
  // An unplugged device loses its driver links before its directories: only once that has
  // had time to finish does an interface without a driver mean it was let go.
  if (teardown == Teardown::kMayBeUnderway) return {};
  return FillText(kLetGo, {{"{location}", location}});
}

}  // namespace plovik
