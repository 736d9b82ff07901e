#pragma once

#include "os/glib_owner.h"

namespace plovik {

/// Owns one reference to a GObject (a PangoLayout, a GtkWidget we hold on to, ...).
template <typename T>
using GObjectPtr = ObjectOwner<T>;

}  // namespace plovik
