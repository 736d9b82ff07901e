/*
 * Chooses at construction how the claim is held, by the kind of display that was opened, and hands
 * each claim and publish call to that variant.
 */
#include "toolkit/instance.h"

#include <gdk/gdk.h>

#include "toolkit/display_session.h"
#include "toolkit/instance_variants.h"

namespace plovik {

TInstance::TInstance(const std::string& name)
    : variant_(OpenDisplayKind() == TDisplayKind::kX11 ? MakeX11Instance(name)
                                                       : MakeWaylandInstance(name)) {}

TInstance::~TInstance() = default;

TInstance::TClaim TInstance::ClaimOrActivate(std::chrono::milliseconds wait) {
  return variant_->ClaimOrActivate(wait);
}

void TInstance::Publish(const TForm& form) { variant_->Publish(form); }

std::string TInstance::DisplayName() const {
  // Asks GDK's default display directly, not the variant.
  return gdk_display_get_name(gdk_display_get_default());
}

}  // namespace plovik
