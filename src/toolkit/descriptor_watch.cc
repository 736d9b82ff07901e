/*
 * Runs OnReadable from a GLib source on the descriptor, removed on rewatch or destruction.
 */
#include "toolkit/descriptor_watch.h"

#include <glib-unix.h>
#include <glib.h>

namespace plovik {
namespace {

gboolean FireWatch(gint, GIOCondition, gpointer self) {
  RunHandler(static_cast<TDescriptorWatch*>(self)->OnReadable);
  // CONTINUE keeps the source, so the handler runs again while data remains.
  return G_SOURCE_CONTINUE;
}

}  // namespace

TDescriptorWatch::~TDescriptorWatch() { Watch(-1); }

void TDescriptorWatch::Watch(int fd) {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
  if (fd < 0) return;
  source_ = g_unix_fd_add(fd, G_IO_IN, &FireWatch, this);
}

}  // namespace plovik
