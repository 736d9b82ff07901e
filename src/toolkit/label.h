#pragma once

#include <pango/pango.h>

#include <string>

#include "toolkit/color.h"
#include "toolkit/control.h"
#include "toolkit/gobject_ptr.h"

namespace plovik {

enum class TAlignment { taLeftJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter };

/// A text label painted on its form. Transparent by default: overlapping labels stay
/// readable. With `AutoSize` on, the label takes the size of its text; when it is
/// anchored to a right edge it grows to the left.
class TLabel : public TControl {
 public:
  TLabel(TForm* owner, std::string name);
  ~TLabel() override;

  /// The caption as set, byte for byte. An empty caption is stored as one space: the
  /// toolkit never shows the empty text.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  /// Font family and absolute size in pixels (not points).
  void SetFont(const char* family, int pixelHeight);
  TColor FontColor = clBlack;
  TAlignment Alignment = TAlignment::taLeftJustify;
  TTextLayout Layout = TTextLayout::tlTop;
  bool Transparent = true;
  TColor Color = clWhite;

  /// Sizes the label to its text now and after every caption change.
  void SetAutoSize(bool autoSize);
  /// Keeps the right edge at `right` (client x of the first pixel past the label).
  void AnchorRight(int right);

  /// Height of one line of text in the label's font.
  int LineHeight() const;
  /// Width and height of the current caption in the label's font.
  void TextSize(int* width, int* height) const;

  void Paint(cairo_t* cr) override;

 private:
  void UpdateLayout();
  void AdjustSize();

  std::string caption_ = " ";
  PangoFontDescription* font_ = nullptr;
  GObjectPtr<PangoLayout> layout_;
  bool autoSize_ = false;
  int anchorRight_ = -1;
};

}  // namespace plovik
