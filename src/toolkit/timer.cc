#include "toolkit/timer.h"

#include <glib.h>

namespace plovik {

TTimer::~TTimer() { SetEnabled(false); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  if (enabled) {
    source_ = g_timeout_add(Interval, &TTimer::Fire, this);
  } else {
    g_source_remove(source_);
    source_ = 0;
  }
}

int TTimer::Fire(void* self) {
  RunHandler(static_cast<TTimer*>(self)->OnTimer);
  return G_SOURCE_CONTINUE;
}

}  // namespace plovik
