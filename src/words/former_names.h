#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "facts/former_names.h"
#include "facts/process_table.h"

namespace plovik {

/// `when` as the local clock shows it, "10:42".
std::string ClockTimeText(std::time_t when);

/// One tooltip line per former name: "was ttyACM0 until 10:42; picocom (pid 4242) still
/// holds ttyACM0", or for a guess "may have been ttyACM0; ...". A holder with a descriptor
/// on the old node "still holds" it; one seen only by its lock gives "ttyACM0 is still
/// locked by gpsd (pid 17)". The time is the local time the port left: `wallNow` (seconds
/// since the epoch) less how long before `now` (the millisecond clock) it left. Command
/// names come from `processes`, raw.
std::vector<std::string> DescribeFormerNames(const std::vector<FormerName>& names, int64_t now,
                                             std::time_t wallNow, ProcessTable& processes);

}  // namespace plovik
