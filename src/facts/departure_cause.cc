#include "facts/departure_cause.h"

#include <cstdio>
#include <cstdlib>

#include "facts/fd_holders.h"
#include "facts/process_facts.h"
#include "facts/sysfs_attributes.h"
#include "words/departure_texts.h"
#include "words/port_texts.h"

namespace plovik {

namespace {

/// The usbfs node of the USB device at `usbDevice`: "001/005" below `usbNodes`.
std::optional<std::string> UsbNodePath(const std::string& usbDevice, const std::string& usbNodes) {
  const std::optional<std::string> bus = ReadAttribute(usbDevice + "/busnum");
  const std::optional<std::string> device = ReadAttribute(usbDevice + "/devnum");
  if (!bus || !device) return std::nullopt;
  char name[32];
  std::snprintf(name, sizeof name, "%03d/%03d", std::atoi(bus->c_str()),
                std::atoi(device->c_str()));
  return usbNodes + name;
}

}  // namespace

std::string UsbfsHolder(const char* brlttyText, const std::string& otherwise,
                        const std::string& usbDevice, const UsbRoots& roots) {
  const std::optional<pid_t> pid = FindProcessNamed(kBrlttyName, roots.proc);
  if (!pid) return otherwise;
  // brltty is blamed unless its descriptors, where they can be read, show it holds some
  // other device: a flashing or debugging tool may be what claimed this one.
  const std::optional<std::string> node = UsbNodePath(usbDevice, roots.usbNodes);
  if (node && ProcessHolds(*pid, *node, roots.proc) == Holding::kHoldsNot) return otherwise;
  return FillText(brlttyText, {{"{pid}", std::to_string(*pid)}, {"{advice}", kBrlttyAdvice}});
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
                       *gone.usbDevice, roots);
  }
  if (driver) return FillText(kRebound, {{"{location}", location}, {"{driver}", *driver}});
  // An unplugged device loses its driver links before its directories: only once that has
  // had time to finish does an interface without a driver mean it was let go.
  if (teardown == Teardown::kMayBeUnderway) return {};
  return FillText(kLetGo, {{"{location}", location}});
}

}  // namespace plovik
