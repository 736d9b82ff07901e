#pragma once

#include <cstdio>

#include "report/port_report.h"

namespace plovik {

/// Writes `report` to `out` as text for a terminal: for each listed port its node, then the
/// row tooltip's lines indented below it; then the lines of the TTYs that are not listed;
/// then those of the USB serial devices without a port; then each port's fixes (the rule
/// file's path and text, the commands that install it and those that undo it). A full
/// report (`full`) says so where nothing is listed or every port is; a report of one port
/// only shows that port. Every byte read from a device is written in display form (see
/// `DisplayText`), so no device's name can drive the terminal. Returns false when writing
/// failed.
enum class ReportScope { kFull, kOnePort };
bool WriteReportText(const Report& report, ReportScope scope, FILE* out);

}  // namespace plovik
