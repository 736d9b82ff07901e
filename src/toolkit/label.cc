/*
 * Draws a caption with Pango on cairo: each setter stores its value and calls UpdateLayout, which
 * puts the caption in display form into the label's own layout, resizes through AdjustSize when
 * AutoSize is on, and invalidates; Paint clips to the bounds, fills unless Transparent, and draws
 * the layout aligned.
 */
#include "toolkit/label.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "os/display_text.h"

namespace plovik {
namespace {

// One font map and context serve every label: text is measured the same way it is
// painted, with cairo's default resolution, so sizes in pixels mean device pixels.
PangoContext* SharedContext() {
  // Built on first call and kept for the life of the process; each label's layout and every
  // LineHeight probe come from it.
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(c, 96.0);
    return c;
  }();
  return context;
}

}  // namespace

TLabel::TLabel(TForm* owner, std::string name) : TControl(owner, std::move(name)) {
  layout_ = GObjectPtr<PangoLayout>(pango_layout_new(SharedContext()));
  SetFont("Sans", 12);
}

TLabel::~TLabel() {
  if (font_ != nullptr) pango_font_description_free(font_);
}

void TLabel::SetCaption(const std::string& caption) {
  // An empty caption becomes " ", so setting "" on a label already showing " " is no change and
  // skips the relayout.
  std::string next = caption.empty() ? std::string(" ") : caption;
  if (next == caption_) return;
  caption_ = std::move(next);
  UpdateLayout();
}

void TLabel::SetFont(const char* family, int pixelHeight) {
  if (font_ != nullptr) pango_font_description_free(font_);
  font_ = pango_font_description_new();
  pango_font_description_set_family(font_, family);
  pango_font_description_set_absolute_size(font_, pixelHeight * PANGO_SCALE);
  UpdateLayout();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TLabel::AnchorRight(int right) {
  anchorRight_ = right;
  AdjustSize();
}

void TLabel::UpdateLayout() {
  pango_layout_set_font_description(layout_.get(), font_);
  std::string shown = DisplayText(caption_);
  pango_layout_set_text(layout_.get(), shown.c_str(), static_cast<int>(shown.size()));
  AdjustSize();
  Invalidate();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  int w = 0;
  int h = 0;
  TextSize(&w, &h);
  // Anchored at 200 with text 50 wide, left becomes 150, so wider text grows leftward; without an
  // anchor (-1) left stays put.
  int left = anchorRight_ >= 0 ? anchorRight_ - w : Left();
  if (left != Left() || w != Width() || h != Height()) SetBounds(left, Top(), w, h);
}

void TLabel::TextSize(int* width, int* height) const {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout_.get(), nullptr, &logical);
  *width = logical.width;
  *height = logical.height;
}

int TLabel::LineHeight() const {
  // Measures a lone space in a fresh layout, so the height ignores how many lines the caption has.
  GObjectPtr<PangoLayout> probe(pango_layout_new(SharedContext()));
  pango_layout_set_font_description(probe.get(), font_);
  pango_layout_set_text(probe.get(), " ", 1);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(probe.get(), nullptr, &logical);
  return logical.height;
}

void TLabel::Paint(cairo_t* cr) {
  cairo_save(cr);
  cairo_rectangle(cr, Left(), Top(), Width(), Height());
  cairo_clip(cr);
  if (!Transparent) {
    cairo_set_source_rgb(cr, RedOf(Color), GreenOf(Color), BlueOf(Color));
    cairo_paint(cr);
  }
  int w = 0;
  int h = 0;
  TextSize(&w, &h);
  int x = Left();
  // Integer halving: bounds 101 wide and text 40 wide put the text 30 pixels in; wider text gives
  // a negative shift, cut off by the clip.
  if (Alignment == TAlignment::taCenter) x += (Width() - w) / 2;
  int y = Top();
  if (Layout == TTextLayout::tlCenter) y += (Height() - h) / 2;
  cairo_set_source_rgb(cr, RedOf(FontColor), GreenOf(FontColor), BlueOf(FontColor));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_.get());
  cairo_restore(cr);
}

}  // namespace plovik
