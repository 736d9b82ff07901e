#include "toolkit/timer.h"

#include <glib.h>

namespace plovik {

TTimer::~TTimer() { SetEnabled(false); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  if (enabled) {
    source_ = g_timeout_add(Interval, &TTimer::Fire, this);
    firstDelay_ = false;
  } else {
    // Also allowed from inside OnTimer: GLib then drops the source once Fire returns.
    g_source_remove(source_);
    source_ = 0;
  }
}

void TTimer::Restart(unsigned int delayMs) {
  SetEnabled(false);
  source_ = g_timeout_add(delayMs, &TTimer::Fire, this);
  firstDelay_ = delayMs != Interval;
}

int TTimer::Fire(void* self) {
  auto* timer = static_cast<TTimer*>(self);
  const unsigned int fired = timer->source_;
  RunHandler(timer->OnTimer);
  // The handler stopped the timer or moved its next run: this source is done.
  if (timer->source_ != fired) return G_SOURCE_REMOVE;
  if (!timer->firstDelay_) return G_SOURCE_CONTINUE;
  // The first, other delay is over: go on at the interval.
  timer->source_ = g_timeout_add(timer->Interval, &TTimer::Fire, timer);
  timer->firstDelay_ = false;
  return G_SOURCE_REMOVE;
}

}  // namespace plovik
