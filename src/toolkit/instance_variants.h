#pragma once

// The ways of holding TInstance's claim, for instance.cc to choose from.
#include <memory>
#include <string>

#include "toolkit/instance.h"

namespace plovik {

/// The claim as an X selection; needs an X display open.
std::unique_ptr<TInstance::TVariant> MakeX11Instance(const std::string& name);

/// The claim as a lock in the user's runtime folder, for a Wayland display.
std::unique_ptr<TInstance::TVariant> MakeWaylandInstance(const std::string& name);

}  // namespace plovik
