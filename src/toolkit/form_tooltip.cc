// The form's tooltip: which control's hint shows, its text in a label of our own, and the
// tooltip window kept on the monitor under the pointer.
#include <algorithm>

#include "toolkit/control.h"
#include "toolkit/display_session.h"
#include "toolkit/form.h"
#include "toolkit/mouse.h"
#include "toolkit/tooltip_layout.h"

namespace plovik {
namespace {

// The geometry of the monitor that holds the screen position (x, y), or the nearest one.
// On Wayland, where positions on the screen are not known, the monitor `widget`'s window
// is on, which the compositor tells.
GdkRectangle MonitorGeometryAt(GtkWidget* widget, int x, int y) {
  GdkRectangle geometry{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkMonitor* monitor = OpenDisplayKind() == TDisplayKind::kX11 || window == nullptr
                            ? gdk_display_get_monitor_at_point(display, x, y)
                            : gdk_display_get_monitor_at_window(display, window);
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &geometry);
  return geometry;
}

}  // namespace

TForm::HintSource TForm::HintSourceAt(int x, int y, THintInfo& info) const {
  // Like a click, the hint comes from the topmost visible control under the pointer that
  // shows hints, or from the form itself.
  info.CursorX = x;
  info.CursorY = y;
  info.CursorRect = {0, 0, clientWidth_, clientHeight_};
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const TControl* c = *it;
    if (c->Visible() && c->Contains(x, y) && c->ShowHint) {
      info.CursorRect = {c->Left(), c->Top(), c->Width(), c->Height()};
      return {&c->Hint, &c->OnShowHint, true};
    }
  }
  return {&Hint, &OnShowHint, ShowHint};
}

bool TForm::FillHintLabel(GtkWidget* w, GtkTooltip* tooltip, const HintSource& source,
                          THintInfo& info) {
  info.Lines = HintLines(*source.hint);
  bool ok = true;
  if (*source.onShowHint) {
    ok = false;
    RunHandler([&] {
      (*source.onShowHint)(info);
      ok = true;
    });
  }
  if (!ok || info.Lines.empty()) return false;
  // The label goes into the tooltip window first, so it is measured in the tooltip's font.
  gtk_tooltip_set_custom(tooltip, hintLabel_.get());
  WatchTooltipWindow();
  // Lines are wrapped to fit the monitor GTK shows the tooltip on, the one under the
  // pointer.
  int ox = 0;
  int oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(w), &ox, &oy);
  const GdkRectangle monitor = MonitorGeometryAt(w, ox + info.CursorX, oy + info.CursorY);
  GtkWidget* label = hintLabel_.get();
  const std::string text =
      WrappedHintText(label, info.Lines, TooltipTextWidth(label, monitor.width));
  // Plain text: whatever the lines hold is never read as markup.
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  return true;
}

gboolean TForm::OnQueryTooltip(GtkWidget* w, gint x, gint y, gboolean keyboardMode,
                               GtkTooltip* tooltip, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  // Hints follow the pointer; a tooltip asked for from the keyboard has no place to show.
  if (keyboardMode) return FALSE;
  THintInfo info;
  const HintSource source = form->HintSourceAt(x, y, info);
  if (!source.show) {
    form->shownPlace_.reset();
    return FALSE;
  }
  const auto inside = [x, y](const TRect& r) {
    return x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height;
  };
  if (!form->shownPlace_ || !inside(*form->shownPlace_)) {
    form->shownPlace_.reset();
    if (!form->FillHintLabel(w, tooltip, source, info)) return FALSE;
    form->shownPlace_ = info.CursorRect;
  } else {
    gtk_tooltip_set_custom(tooltip, form->hintLabel_.get());
  }
  const TRect& place = *form->shownPlace_;
  GdkRectangle area{place.Left, place.Top, place.Width, place.Height};
  gtk_tooltip_set_tip_area(tooltip, &area);
  return TRUE;
}

void TForm::RefreshHint() {
  shownPlace_.reset();
  if (tooltipWindow_ != nullptr && gtk_widget_get_visible(tooltipWindow_) && client_ != nullptr) {
    gtk_widget_trigger_tooltip_query(client_);
  }
}

void TForm::WatchTooltipWindow() {
  GtkWidget* window = gtk_widget_get_toplevel(hintLabel_.get());
  if (window == tooltipWindow_ || !GTK_IS_WINDOW(window)) return;
  if (tooltipWindow_ != nullptr) {
    g_signal_handlers_disconnect_by_data(tooltipWindow_, this);
    g_object_remove_weak_pointer(G_OBJECT(tooltipWindow_),
                                 reinterpret_cast<gpointer*>(&tooltipWindow_));
  }
  tooltipWindow_ = window;
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&tooltipWindow_));
  g_signal_connect(window, "hide", G_CALLBACK(&TForm::OnTooltipHide), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(&TForm::OnTooltipConfigure), this);
}

void TForm::OnTooltipHide(GtkWidget*, gpointer self) {
  // The next showing, even in the same place, asks afresh.
  static_cast<TForm*>(self)->shownPlace_.reset();
}

gboolean TForm::OnTooltipConfigure(GtkWidget* w, GdkEventConfigure* e, gpointer) {
  // On Wayland the tooltip is placed against our window, and the compositor keeps it on
  // the output, flipping or sliding it as GTK asked; a move of ours in screen positions,
  // which are not known there, would only throw it off.
  if (OpenDisplayKind() != TDisplayKind::kX11) return FALSE;
  // GTK keeps a tooltip that fits its monitor on it, but near some edges it tries places
  // above and beside the pointer that do not all fit. Whatever place it chose, the
  // tooltip is moved back onto the monitor under the pointer, its top-left corner first.
  int px = 0;
  int py = 0;
  TMouse::CursorPos(&px, &py);
  const GdkRectangle monitor = MonitorGeometryAt(w, px, py);
  int x = std::max(monitor.x, std::min(e->x, monitor.x + monitor.width - e->width));
  const int y = std::max(monitor.y, std::min(e->y, monitor.y + monitor.height - e->height));
  // A tooltip too tall for the room above or below the pointer would now cover it, and the
  // pointer entering it would hide it at once: it goes beside the pointer instead, left of
  // it where there is room (right of it the pointer's own shape stands).
  if (x <= px && px < x + e->width && y <= py && py < y + e->height) {
    const int cursor =
        static_cast<int>(gdk_display_get_default_cursor_size(gtk_widget_get_display(w)));
    if (px - kTooltipPointerGap - e->width >= monitor.x) {
      x = px - kTooltipPointerGap - e->width;
    } else if (px + cursor + e->width <= monitor.x + monitor.width) {
      x = px + cursor;
    }
  }
  if (x != e->x || y != e->y) gtk_window_move(GTK_WINDOW(w), x, y);
  return FALSE;
}

}  // namespace plovik
