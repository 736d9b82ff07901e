#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "facts/former_names.h"
#include "facts/process_table.h"

namespace plovik {

/// `when` as the local clock shows it, "10:42".
std::string ClockTimeText(std::time_t when);

/// When `former` left, as the local clock showed it: `wallNow` (seconds since the epoch) less
/// how long before `now` (the millisecond clock) it left; nullopt for a guess, which has no
/// time.
std::optional<std::string> LeftAtClockTime(const FormerName& former, int64_t now,
                                           std::time_t wallNow);

/// One tooltip line per former name: "was ttyACM0 until 10:42; picocom (pid 4242) still
/// holds ttyACM0", or for a guess "may have been ttyACM0; ...". A holder with a descriptor
/// on the old node "still holds" it; one seen only by its lock gives "ttyACM0 is still
/// locked by gpsd (pid 17)". The time is `LeftAtClockTime`'s. Command names come from
/// `processes`, raw.
std::vector<std::string> DescribeFormerNames(const std::vector<FormerName>& names, int64_t now,
                                             std::time_t wallNow, ProcessTable& processes);

}  // namespace plovik
