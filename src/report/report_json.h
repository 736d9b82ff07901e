#pragma once

#include <cstdio>

#include "report/port_report.h"

namespace plovik {

/// Writes `report` to `out` as one JSON document and a line feed, then flushes `out`: an
/// object with "ports", "unlisted" and "portless", each an array of objects. A fact the
/// report does not hold is left out of its object; empty lists stay as empty arrays. The
/// output is plain ASCII: the library escapes every character that is not. A string that
/// is not well-formed UTF-8 is written with each stray byte as U+FFFD, and beside it
/// `<field>_bytes` holds its exact bytes in lowercase hexadecimal (for an array of strings,
/// an array with every element's bytes). Returns false when writing or flushing fails.
bool WriteReportJson(const Report& report, std::FILE* out);

}  // namespace plovik
