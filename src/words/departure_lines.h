#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "facts/departure_memory.h"
#include "facts/hardware_database.h"
#include "facts/usb_paths.h"
#include "os/clock.h"

namespace plovik {

/// One line per recent departure, newest first: the port, its product and ids when known,
/// how long ago it left, and why, judged from sysfs now. No lines when none is remembered.
/// The product is named as the row tooltip names it: a missing or generic product string
/// gives way to `lookup`'s model for the ids, marked " (from the hardware database)".
std::vector<std::string> DescribeRecentDepartures(
    ClockFn clock = MilliClock, const UsbRoots& roots = {},
    HardwareNameLookup lookup = HardwareDatabaseNames);

/// The same lines for the departures `recent` seen at `now`.
std::vector<std::string> DescribeDepartures(const std::vector<Departure>& recent, int64_t now,
                                            const UsbRoots& roots = {},
                                            HardwareNameLookup lookup = HardwareDatabaseNames);

}  // namespace plovik
