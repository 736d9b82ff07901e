#include "toolkit/tooltip_layout.h"

#include <algorithm>

#include "toolkit/gobject_ptr.h"
#include "toolkit/hint.h"

namespace plovik {

int TooltipTextWidth(GtkWidget* label, int monitorWidth) {
  PangoContext* context = gtk_widget_get_pango_context(label);
  // The widget's context carries the font its style gives it.
  PangoFontMetrics* metrics = pango_context_get_metrics(
      context, pango_context_get_font_description(context), pango_context_get_language(context));
  const int charWidth = pango_font_metrics_get_approximate_char_width(metrics);
  pango_font_metrics_unref(metrics);
  const int byCharacters = PANGO_PIXELS(charWidth * kTooltipLineCharacters);
  return std::max(1, std::min(byCharacters, monitorWidth / kTooltipMonitorDivisor));
}

std::string WrappedHintText(GtkWidget* label, const std::vector<std::string>& lines, int maxWidth) {
  // One layout in the label's own font measures every candidate line.
  GObjectPtr<PangoLayout> layout(gtk_widget_create_pango_layout(label, nullptr));
  auto width = [&](std::string_view text) {
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    int w = 0;
    pango_layout_get_pixel_size(layout.get(), &w, nullptr);
    return w;
  };
  return HintText(lines, maxWidth, width);
}

}  // namespace plovik
