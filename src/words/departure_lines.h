#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "facts/departure_cause.h"
#include "facts/departure_memory.h"
#include "facts/fact_context.h"
#include "facts/process_table.h"

namespace plovik {

/// One line per recent departure (of `Departures`, at `context.clock`'s reading), newest
/// first: the port, its product and IDs when known, how long ago it left, and why, judged
/// from sysfs now and from `processes`. No lines when none is remembered. The product is
/// named as the row tooltip names it: a missing or generic product string gives way to
/// `context.lookup`'s model for the IDs, marked " (from the hardware database)".
std::vector<std::string> DescribeRecentDepartures(const FactContext& context,
                                                  ProcessTable& processes);

/// The same lines for the departures `recent` seen at `now`.
std::vector<std::string> DescribeDepartures(const std::vector<Departure>& recent, int64_t now,
                                            const FactContext& context, ProcessTable& processes);

/// The words for `reason` ("unplugged", "let go: USB 1-4:1.0 has no driver now", ...); empty
/// for an unknown cause.
std::string DepartureReasonText(const DepartureReason& reason);

}  // namespace plovik
