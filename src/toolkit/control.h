#pragma once

#include <functional>
#include <string>

#include "toolkit/component.h"
#include "toolkit/hint.h"

typedef struct _cairo cairo_t;

namespace plovik {

class TForm;

/// A control painted by its form: it has no window of its own, like a label. Its bounds
/// are in the form's client coordinates.
class TControl : public TComponent {
 public:
  TControl(TForm* owner, std::string name);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  /// Space the form's auto-size keeps free to the right of and below this control.
  int BorderSpacingRight = 0;
  int BorderSpacingBottom = 0;

  /// Moves the control to the back of the form's stacking order: every other control is
  /// then drawn over it.
  void SendToBack();

  /// Left-button click on the control.
  std::function<void()> OnClick;
  /// Middle-button click on the control: pressed and released again over the window.
  std::function<void()> OnMiddleClick;

  /// Tooltip shown while the pointer rests on the control, when ShowHint is set; a line
  /// feed separates lines. OnShowHint, when set, runs each time the tooltip is about to
  /// show and may replace its lines, so a hint can be worked out only when it is wanted.
  std::string Hint;
  bool ShowHint = false;
  std::function<void(THintInfo&)> OnShowHint;

  bool Contains(int x, int y) const {
    return x >= left_ && x < left_ + width_ && y >= top_ && y < top_ + height_;
  }
  virtual void Paint(cairo_t* cr) = 0;

 protected:
  /// Asks the form to repaint this control's area.
  void Invalidate();

 private:
  TForm* form_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
};

}  // namespace plovik
