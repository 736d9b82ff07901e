#pragma once

#include <optional>

#include "fixes/udev_fix.h"

namespace plovik {

/// For a port of the ftdi_sio driver whose latency timer is above 1 ms: a rule that sets it
/// to 1 ms each time the port appears, matched on its TTY as the fixed name is (the timer is
/// an attribute of the port's own device, so one channel of a multi-port chip keeps its
/// own), with commands that apply it now and, to undo it, put the timer read now back.
/// nullopt for any other port, or one that cannot be told apart from others of its model.
/// Reads nothing.
std::optional<UdevFix> LatencyFix(const PortMatch& port);

/// For a port that ModemManager uses: a rule on the port's USB device that sets
/// ID_MM_DEVICE_IGNORE, so that ModemManager leaves every port of that adapter alone,
/// matched by the device's USB ids and serial number, else by its socket. nullopt for any
/// other port, or one that cannot be told apart from others of its model. Reads nothing.
std::optional<UdevFix> ModemManagerIgnoreFix(const PortMatch& port);

}  // namespace plovik
