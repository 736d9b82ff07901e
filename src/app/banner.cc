/*
 * Writes each banner line to a stream and reports whether every write, flush and error check
 * succeeded.
 */
#include "app/banner.h"

#include <unistd.h>

namespace plovik {

bool WriteBanner(std::FILE* out) {
  const bool terminal = isatty(fileno(out)) != 0;
  for (const char* line : kBannerLines) {
    if (std::fputs(line, out) == EOF || std::fputc('\n', out) == EOF) return false;
    if (terminal && std::fflush(out) != 0) return false;
    // Also catches an error left on the stream by an earlier buffered write that fputs itself did
    // not report.
    if (std::ferror(out)) return false;
  }
  return true;
}

bool FinishOutput(std::FILE* out) { return std::fflush(out) == 0 && !std::ferror(out); }

}  // namespace plovik
