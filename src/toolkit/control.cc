/*
 * Keeps a form-painted control's bounds and visibility, and on each change asks its form to
 * repaint and recheck its layout.
 */
#include "toolkit/control.h"

#include "toolkit/form.h"

namespace plovik {

TControl::TControl(TForm* owner, std::string name)
    : TComponent(owner, std::move(name)), form_(owner) {
  form_->AddControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // Invalidating before and after the change repaints both the old area, now uncovered, and the
  // new one.
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
  form_->ControlBoundsChanged();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Invalidate();
  form_->ControlBoundsChanged();
}

void TControl::SendToBack() {
  form_->SendToBack(this);
  Invalidate();
}

void TControl::Invalidate() { form_->InvalidateRect(left_, top_, width_, height_); }

}  // namespace plovik
