#include "toolkit/form.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstddef>

#include "os/display_text.h"
#include "toolkit/control.h"
#include "toolkit/display_session.h"
#include "toolkit/geometry.h"
#include "toolkit/keys.h"
#include "toolkit/menu.h"

namespace plovik {

void TSizeConstraints::SetMinWidth(int v) { minWidth_ = v, Apply(); }
void TSizeConstraints::SetMaxWidth(int v) { maxWidth_ = v, Apply(); }
void TSizeConstraints::SetMinHeight(int v) { minHeight_ = v, Apply(); }
void TSizeConstraints::SetMaxHeight(int v) { maxHeight_ = v, Apply(); }
void TSizeConstraints::Apply() { form_->ApplySizeHints(); }

TForm::TForm(std::string name) : TComponent(nullptr, std::move(name)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  client_ = gtk_drawing_area_new();
  // Touchpads and high-resolution wheels scroll in fractions of a notch, and on Wayland a
  // touchpad sends nothing else: the client area takes the smooth deltas (GDK then holds
  // back the notches it would emulate from them) and adds them up itself.
  gtk_widget_add_events(client_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(window_), client_);
  g_signal_connect(client_, "draw", G_CALLBACK(&TForm::OnDraw), this);
  g_signal_connect(client_, "button-press-event", G_CALLBACK(&TForm::OnButtonPress), this);
  g_signal_connect(client_, "button-release-event", G_CALLBACK(&TForm::OnButtonRelease), this);
  // The client area takes the pointer, so it asks for the tooltips of the controls on it.
  gtk_widget_set_has_tooltip(client_, TRUE);
  hintLabel_ = GObjectPtr<GtkWidget>(GTK_WIDGET(g_object_ref_sink(gtk_label_new(nullptr))));
  gtk_widget_show(hintLabel_.get());
  g_signal_connect(client_, "query-tooltip", G_CALLBACK(&TForm::OnQueryTooltip), this);
  g_signal_connect(window_, "scroll-event", G_CALLBACK(&TForm::OnScroll), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&TForm::OnKeyPress), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&TForm::OnDelete), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(&TForm::OnActiveChanged), this);
  // A Wayland window is active once the compositor says so (xdg-shell's "activated"),
  // whether or not the seat has a keyboard to focus it: GTK makes the window "is-active"
  // only on keyboard focus, which a seat without a keyboard (a touch screen, a headless
  // session) never gives.
  if (OpenDisplayKind() == TDisplayKind::kWayland)
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&TForm::OnWindowState), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(&TForm::OnMapEvent), this);
}

TForm::~TForm() {
  if (tooltipWindow_ != nullptr) {
    g_signal_handlers_disconnect_by_data(tooltipWindow_, this);
    g_object_remove_weak_pointer(G_OBJECT(tooltipWindow_),
                                 reinterpret_cast<gpointer*>(&tooltipWindow_));
  }
  gtk_widget_destroy(hintLabel_.get());  // out of the tooltip window, if it is in one
  gtk_widget_destroy(window_);
  g_object_unref(window_);
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption.empty() ? std::string(" ") : caption;
  gtk_window_set_title(GTK_WINDOW(window_), DisplayText(caption_).c_str());
}

void TForm::SetStayOnTop(bool stayOnTop) {
  gtk_window_set_keep_above(GTK_WINDOW(window_), stayOnTop);
}

namespace {

#ifdef GDK_WINDOWING_X11
/// Writes `icons` to the window's _NET_WM_ICON, as GTK would: for each image its width,
/// its height and its pixels as ARGB, row by row. Handed to gtk_window_set_icon_list
/// instead, the images would stay referenced by the window for its whole life, and GDK
/// would also draw one of them into a WM_HINTS icon pixmap through cairo's X shared memory
/// pool: together about 0.9 MB resident, for a pixmap that window managers read only where
/// _NET_WM_ICON is missing.
void WriteNetWmIcon(GdkWindow* window, const std::vector<GdkPixbuf*>& icons) {
  const GdkAtom property = gdk_atom_intern_static_string("_NET_WM_ICON");
  const GdkAtom cardinal = gdk_atom_intern_static_string("CARDINAL");
  // Xlib takes the values of a 32-bit property as longs: the largest image alone would take
  // half a megabyte at once, so the values go out in small pieces, each appended to the
  // property, under a server grab so that no window manager reads a half-written image.
  constexpr std::size_t kPieceValues = 4096;
  std::vector<unsigned long> values;
  values.reserve(kPieceValues);
  GdkPropMode mode = GDK_PROP_MODE_REPLACE;
  const auto flush = [&] {
    if (values.empty()) return;
    gdk_property_change(window, property, cardinal, 32, mode,
                        reinterpret_cast<const guchar*>(values.data()),
                        static_cast<int>(values.size()));
    mode = GDK_PROP_MODE_APPEND;
    values.clear();
  };
  const auto put = [&](unsigned long value) {
    values.push_back(value);
    if (values.size() == kPieceValues) flush();
  };
  GdkDisplay* display = gdk_window_get_display(window);
  gdk_x11_display_grab(display);
  for (GdkPixbuf* icon : icons) {
    if (gdk_pixbuf_get_colorspace(icon) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(icon) != 8) {
      continue;
    }
    const int width = gdk_pixbuf_get_width(icon);
    const int height = gdk_pixbuf_get_height(icon);
    if (width <= 0 || height <= 0) continue;
    const int channels = gdk_pixbuf_get_n_channels(icon);
    const bool alpha = gdk_pixbuf_get_has_alpha(icon) != FALSE;
    const int stride = gdk_pixbuf_get_rowstride(icon);
    const guchar* pixels = gdk_pixbuf_read_pixels(icon);
    put(static_cast<unsigned long>(width));
    put(static_cast<unsigned long>(height));
    for (int y = 0; y < height; ++y) {
      const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x, p += channels) {
        const unsigned long a = alpha ? p[3] : 0xFF;
        put(a << 24 | static_cast<unsigned long>(p[0]) << 16 |
            static_cast<unsigned long>(p[1]) << 8 | p[2]);
      }
    }
  }
  flush();
  if (mode == GDK_PROP_MODE_REPLACE) gdk_property_delete(window, property);
  gdk_x11_display_ungrab(display);
}
#endif

}  // namespace

void TForm::SetIcons(const std::vector<GdkPixbuf*>& icons) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = gtk_widget_get_window(window_);
  if (window != nullptr && GDK_IS_X11_WINDOW(window)) {
    WriteNetWmIcon(window, icons);
    return;
  }
#endif
  GList* list = nullptr;
  for (GdkPixbuf* icon : icons) list = g_list_append(list, icon);
  gtk_window_set_icon_list(GTK_WINDOW(window_), list);
  g_list_free(list);
}

void TForm::Show() {
  DoAutoSize();
  // The hints must be on the window before it is first mapped, and GTK reads a position
  // against them.
  if (FixedSize) ApplySizeHints();
  if (!Position.empty()) {
    PlaceAtPosition();
  } else if (CenterOnScreen) {
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  }
  gtk_widget_realize(window_);
  // The Motif hints these set are an X11 convention; a Wayland compositor decorates its
  // windows as it likes and reads no such request.
  if (NoBorderIcons && OpenDisplayKind() == TDisplayKind::kX11) {
    GdkWindow* window = gtk_widget_get_window(window_);
    gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(
                                           GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_RESIZEH));
    gdk_window_set_functions(
        window, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_RESIZE | GDK_FUNC_CLOSE));
  }
  gtk_widget_show_all(window_);
}

void TForm::PlaceAtPosition() {
  // The screen in logical pixels, as window positions are given: on X11 the root window.
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(window_));
  const int screenWidth = root != nullptr ? gdk_window_get_width(root) : 0;
  const int screenHeight = root != nullptr ? gdk_window_get_height(root) : 0;
  const std::optional<TPlacement> place =
      PlaceForGeometry(Position, clientWidth_, clientHeight_, screenWidth, screenHeight);
  if (!place) return;
  GdkGravity gravity = GDK_GRAVITY_NORTH_WEST;
  switch (place->gravity) {
    case TGravity::kNorthWest:
      break;
    case TGravity::kNorthEast:
      gravity = GDK_GRAVITY_NORTH_EAST;
      break;
    case TGravity::kSouthWest:
      gravity = GDK_GRAVITY_SOUTH_WEST;
      break;
    case TGravity::kSouthEast:
      gravity = GDK_GRAVITY_SOUTH_EAST;
      break;
  }
  // The gravity tells the window manager which corner of its frame the position holds.
  gtk_window_set_gravity(GTK_WINDOW(window_), gravity);
  gtk_window_move(GTK_WINDOW(window_), place->x, place->y);
}

void TForm::Close() {
  if (closing_) return;
  closing_ = true;
  TCloseAction action = TCloseAction::caFree;
  if (OnClose) RunHandler([&] { OnClose(action); });
  if (action == TCloseAction::caNone) {
    closing_ = false;
    return;
  }
  gtk_widget_hide(window_);
  // This is the application's only form: closing it ends the event loop.
  if (gtk_main_level() > 0) gtk_main_quit();
}

void TForm::ScreenToClient(int screenX, int screenY, int* x, int* y) const {
  // On Wayland no window knows where it is on the screen: GDK gives the pointer's position
  // in the surface it is over, shifted by the origin GDK assumes for that surface, and the
  // same assumed origin here. Over our own window, where clicks come from, the two shifts
  // cancel and what is left is the position in the client area.
  int ox = 0;
  int oy = 0;
  if (GdkWindow* window = gtk_widget_get_window(client_)) gdk_window_get_origin(window, &ox, &oy);
  *x = screenX - ox;
  *y = screenY - oy;
}

void TForm::SendToBack(TControl* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  controls_.insert(controls_.begin(), control);
}

void TForm::InvalidateRect(int left, int top, int width, int height) {
  if (!gtk_widget_get_realized(client_) || width <= 0 || height <= 0) return;
  gtk_widget_queue_draw_area(client_, left, top, width, height);
}

void TForm::ControlBoundsChanged() {
  // Once the size is locked the client area never changes, whatever the captions hold.
  if (AutoSize && Constraints.MaxWidth() == 0 && Constraints.MaxHeight() == 0) DoAutoSize();
}

void TForm::DoAutoSize() {
  if (!AutoSize) return;
  int w = 0;
  int h = 0;
  for (const TControl* c : controls_) {
    if (!c->Visible()) continue;
    w = std::max(w, c->Left() + c->Width() + c->BorderSpacingRight);
    h = std::max(h, c->Top() + c->Height() + c->BorderSpacingBottom);
  }
  if (w <= 0 || h <= 0 || (w == clientWidth_ && h == clientHeight_)) return;
  clientWidth_ = w;
  clientHeight_ = h;
  gtk_widget_set_size_request(client_, w, h);
  gtk_window_resize(GTK_WINDOW(window_), w, h);
  if (FixedSize) ApplySizeHints();
}

void TForm::ApplySizeHints() {
  // A fixed-size form fills each bound its constraints leave unset with its client size,
  // so that the hints say min = max = client size at every step of a later size lock too.
  const auto bound = [this](int set, int client) {
    if (set > 0) return set;
    return FixedSize ? client : 0;
  };
  const int minWidth = bound(Constraints.MinWidth(), clientWidth_);
  const int maxWidth = bound(Constraints.MaxWidth(), clientWidth_);
  const int minHeight = bound(Constraints.MinHeight(), clientHeight_);
  const int maxHeight = bound(Constraints.MaxHeight(), clientHeight_);
  GdkGeometry hints{};
  int mask = 0;
  if (minWidth > 0 || minHeight > 0) {
    hints.min_width = minWidth;
    hints.min_height = minHeight;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (maxWidth > 0 || maxHeight > 0) {
    hints.max_width = maxWidth > 0 ? maxWidth : G_MAXINT;
    hints.max_height = maxHeight > 0 ? maxHeight : G_MAXINT;
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints,
                                static_cast<GdkWindowHints>(mask));
}

gboolean TForm::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  // GTK hands over a context already clipped to the damaged area, in logical pixels; on a
  // scaled screen its device scale makes every line and glyph sharp at the device's size.
  auto* form = static_cast<TForm*>(self);
  cairo_set_source_rgb(cr, RedOf(form->Color), GreenOf(form->Color), BlueOf(form->Color));
  cairo_paint(cr);
  for (TControl* c : form->controls_) {
    if (c->Visible()) c->Paint(cr);
  }
  return TRUE;
}

gboolean TForm::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<TForm*>(self)->Close();
  return TRUE;  // the form itself decides what the close does
}

gboolean TForm::OnMapEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  if (!form->mapped_) {
    form->mapped_ = true;
    RunHandler(form->OnMapped);
  }
  return FALSE;
}

void TForm::OnActiveChanged(GObject* w, GParamSpec*, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  if (gtk_window_is_active(GTK_WINDOW(w)) && form->OnActivate) RunHandler(form->OnActivate);
}

gboolean TForm::OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  if ((e->changed_mask & GDK_WINDOW_STATE_FOCUSED) != 0 &&
      (e->new_window_state & GDK_WINDOW_STATE_FOCUSED) != 0 && form->OnActivate)
    RunHandler(form->OnActivate);
  return FALSE;
}

gboolean TForm::OnKeyPress(GtkWidget*, GdkEventKey* e, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  if (form->KeyPreview && form->OnKeyDown) {
    uint16_t key = VirtualKeyOf(e->keyval);
    RunHandler([&] { form->OnKeyDown(key); });
    if (key == 0 && VirtualKeyOf(e->keyval) != 0) return TRUE;  // the handler consumed it
  }
  return FALSE;
}

gboolean TForm::OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  auto* event = reinterpret_cast<GdkEvent*>(e);
  int notches = 0;
  switch (e->direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_DOWN: {
      const TWheelDirection direction =
          e->direction == GDK_SCROLL_UP ? TWheelDirection::kAway : TWheelDirection::kTowards;
      // A notch emulated from a smooth axis reaches the window as well as the smooth delta
      // of the same turn, which the client area asked for: the wheel counts one of them.
      notches = gdk_event_get_pointer_emulated(event)
                    ? form->wheel_.EmulatedNotch(direction, e->time)
                    : form->wheel_.Notch(direction);
      break;
    }
    case GDK_SCROLL_SMOOTH:
      // Sideways deltas are left out: only the vertical part turns the wheel. A touchpad's
      // gesture that ends short of a notch leaves nothing for the next one.
      notches = form->wheel_.SmoothAt(e->delta_y, e->time);
      if (gdk_event_is_scroll_stop_event(event)) form->wheel_.Reset();
      break;
    default:
      // Sideways scrolling never reaches the wheel handler.
      return FALSE;
  }
  if (notches == 0 || !form->OnMouseWheel) return FALSE;
  bool handled = false;
  // One event of the handler per notch, as a wheel that clicks sends them.
  const int32_t delta = notches > 0 ? kWheelNotchDelta : -kWheelNotchDelta;
  for (int n = notches > 0 ? notches : -notches; n > 0; --n) {
    RunHandler([&] { form->OnMouseWheel(delta, handled); });
  }
  return handled ? TRUE : FALSE;
}

gboolean TForm::OnButtonPress(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  if (e->type != GDK_BUTTON_PRESS) return FALSE;  // double clicks add no second click
  if (e->button == 1) form->pressed_ = true;
  if (e->button == 2) form->middlePressed_ = true;
  if (e->button == 3 && form->popupMenu_ != nullptr) {
    form->popupMenu_->Popup(reinterpret_cast<const GdkEvent*>(e));
    return TRUE;
  }
  return FALSE;
}

gboolean TForm::OnButtonRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
  auto* form = static_cast<TForm*>(self);
  bool* pressed = nullptr;
  if (e->button == 1) pressed = &form->pressed_;
  if (e->button == 2) pressed = &form->middlePressed_;
  if (pressed == nullptr || !*pressed) return FALSE;
  *pressed = false;
  int x = static_cast<int>(e->x);
  int y = static_cast<int>(e->y);
  if (x < 0 || y < 0 || x >= form->clientWidth_ || y >= form->clientHeight_) return FALSE;
  if (e->button == 1) {
    form->DispatchClick(x, y, &TControl::OnClick, form->OnClick);
  } else {
    form->DispatchClick(x, y, &TControl::OnMiddleClick, form->OnMiddleClick);
  }
  return TRUE;
}

void TForm::DispatchClick(int x, int y, ClickMember handler,
                          const std::function<void()>& formHandler) {
  // The click goes to the topmost visible control under the pointer that takes clicks,
  // or to the form itself.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && c->Contains(x, y) && c->*handler) {
      RunHandler(c->*handler);
      return;
    }
  }
  RunHandler(formHandler);
}

}  // namespace plovik
