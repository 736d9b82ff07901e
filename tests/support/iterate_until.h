#pragma once

#include <glib.h>

namespace plovik {

/// Iterates the default main context, blocking between events, until `done` holds or
/// `limitMs` have passed: the limit only guards against an event that never comes. Work done
/// on another thread that `done` looks at must wake the context (g_main_context_wakeup).
/// Returns whether `done` came to hold.
template <typename Done>
bool IterateUntil(Done done, unsigned int limitMs = 10000) {
  bool expired = false;
  const unsigned int guard = g_timeout_add(
      limitMs,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(guard);
  return done();
}

}  // namespace plovik
