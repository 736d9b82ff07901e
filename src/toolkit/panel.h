#pragma once

#include "toolkit/color.h"
#include "toolkit/control.h"

namespace plovik {

/// A plain rectangle painted in its own colour, with no bevel, border or caption.
class TPanel : public TControl {
 public:
  using TControl::TControl;

  TColor Color = clWhite;

  void Paint(cairo_t* cr) override;
};

}  // namespace plovik
