#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/color.h"
#include "toolkit/component.h"
#include "toolkit/gobject_ptr.h"
#include "toolkit/hint.h"
#include "toolkit/wheel.h"

namespace plovik {

class TControl;
class TPopupMenu;

/// What the library does with a form once its close handler has run: caFree (the choice
/// for the main form) closes it and ends the application, caNone keeps it open.
enum class TCloseAction { caNone, caFree };

/// Minimum and maximum client size; 0 means no bound. Each change is handed to the
/// window manager as the window's size hints.
class TSizeConstraints {
 public:
  explicit TSizeConstraints(class TForm* form) : form_(form) {}
  int MinWidth() const { return minWidth_; }
  int MaxWidth() const { return maxWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int v);
  void SetMaxWidth(int v);
  void SetMinHeight(int v);
  void SetMaxHeight(int v);

 private:
  void Apply();
  TForm* form_;
  int minWidth_ = 0;
  int maxWidth_ = 0;
  int minHeight_ = 0;
  int maxHeight_ = 0;
};

/// Which of a control's click handlers a click goes to (left or middle button).
using ClickMember = std::function<void()> TControl::*;

/// A top-level window whose client area paints the form's controls in stacking order.
class TForm : public TComponent {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  // --- Settings, made before Show -----------------------------------------------------
  void SetCaption(const std::string& caption);
  TColor Color = clWhite;
  /// Kept above every other window.
  void SetStayOnTop(bool stayOnTop);
  /// No window-menu, minimise or maximise button: decorations border, title and resize
  /// handle; functions move, resize and close.
  bool NoBorderIcons = false;
  /// Centred on the screen when first shown.
  bool CenterOnScreen = false;
  /// Where the window opens instead, as an X geometry string holding a position only
  /// ("-0+0" is the top right corner; see ClassifyGeometry); empty for none.
  std::string Position;
  /// The client area fits the visible controls and their border spacings.
  bool AutoSize = false;
  /// The window manager learns from the start that the window's size is fixed: until
  /// Constraints set a bound, the size hints give the auto-sized client size as both
  /// minimum and maximum. A tiling window manager reads them when the window is first
  /// mapped and floats it at that size instead of tiling it.
  bool FixedSize = false;
  /// Key presses reach OnKeyDown whichever control has the focus.
  bool KeyPreview = false;
  void SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }
  /// Window icons, largest last; the desktop picks the size it needs.
  void SetIcons(const std::vector<GdkPixbuf*>& icons);

  TSizeConstraints Constraints{this};

  // --- Events -------------------------------------------------------------------------
  std::function<void()> OnActivate;
  std::function<void(TCloseAction&)> OnClose;
  /// `key` is a virtual-key code (VK_*); the handler may change it.
  std::function<void(uint16_t& key)> OnKeyDown;
  /// `delta` is +120 per notch away from the user, -120 towards.
  std::function<void(int32_t delta, bool& handled)> OnMouseWheel;
  std::function<void()> OnClick;
  /// A middle-button click on the window's background.
  std::function<void()> OnMiddleClick;
  /// The window's own tooltip, for where no control under the pointer shows one; as for
  /// TControl. The tooltip takes GTK's usual delay and is plain text, never markup.
  std::string Hint;
  bool ShowHint = false;
  std::function<void(THintInfo&)> OnShowHint;
  /// Once, when the window has first been mapped on the screen: for work that the window
  /// does not need in order to appear.
  std::function<void()> OnMapped;

  // --- Operations ---------------------------------------------------------------------
  void Show();
  /// Runs OnClose once and, unless the handler chose caNone, ends the application.
  void Close();
  /// Client size (after auto-size).
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  /// Converts a screen position into client coordinates.
  void ScreenToClient(int screenX, int screenY, int* x, int* y) const;
  /// The GTK window behind the form, for the toolkit's other rooms.
  GtkWidget* Handle() const { return window_; }
  /// What the window shows under a resting pointer may have changed (rows redrawn): a
  /// tooltip showing now is asked for again, as if the pointer had moved, so it never
  /// goes on describing what is no longer there. No tooltip shows where none did.
  void RefreshHint();

  // --- Used by TControl ---------------------------------------------------------------
  void AddControl(TControl* control) { controls_.push_back(control); }
  void SendToBack(TControl* control);
  void InvalidateRect(int left, int top, int width, int height);
  void ControlBoundsChanged();
  void ApplySizeHints();

 private:
  void DoAutoSize();
  /// Places the window where Position says, against the screen's size.
  void PlaceAtPosition();
  static gboolean OnDraw(GtkWidget* w, cairo_t* cr, gpointer self);
  static gboolean OnDelete(GtkWidget* w, GdkEvent* e, gpointer self);
  static gboolean OnMapEvent(GtkWidget* w, GdkEvent* e, gpointer self);
  static void OnActiveChanged(GObject* w, GParamSpec* p, gpointer self);
  static gboolean OnWindowState(GtkWidget* w, GdkEventWindowState* e, gpointer self);
  static gboolean OnKeyPress(GtkWidget* w, GdkEventKey* e, gpointer self);
  static gboolean OnScroll(GtkWidget* w, GdkEventScroll* e, gpointer self);
  static gboolean OnButtonPress(GtkWidget* w, GdkEventButton* e, gpointer self);
  static gboolean OnButtonRelease(GtkWidget* w, GdkEventButton* e, gpointer self);
  // The tooltip (form_tooltip.cc).
  /// Where the hint for a place comes from: a control, or the form itself.
  struct HintSource {
    const std::string* hint = nullptr;
    const std::function<void(THintInfo&)>* onShowHint = nullptr;
    bool show = false;
  };
  static gboolean OnQueryTooltip(GtkWidget* w, gint x, gint y, gboolean keyboardMode,
                                 GtkTooltip* tooltip, gpointer self);
  /// The topmost visible control under (x, y) that shows hints, or the form itself; sets
  /// `info`'s pointer and its place, the control's bounds or the whole client area.
  HintSource HintSourceAt(int x, int y, THintInfo& info) const;
  /// Asks `source` for the lines of a new showing and puts them, wrapped for the monitor
  /// under the pointer, into the hint label inside `tooltip`. False when there is nothing
  /// to show (no lines, or the hint handler failed).
  bool FillHintLabel(GtkWidget* w, GtkTooltip* tooltip, const HintSource& source, THintInfo& info);
  static void OnTooltipHide(GtkWidget* w, gpointer self);
  static gboolean OnTooltipConfigure(GtkWidget* w, GdkEventConfigure* e, gpointer self);
  /// Starts watching GTK's tooltip window, the one our hint label now sits in.
  void WatchTooltipWindow();
  /// Runs the click handler `handler` of the topmost visible control under (x, y) that has
  /// one, or the form's own.
  void DispatchClick(int x, int y, ClickMember handler, const std::function<void()>& formHandler);

  GtkWidget* window_ = nullptr;
  GtkWidget* client_ = nullptr;
  std::string caption_;
  std::vector<TControl*> controls_;
  /// The tooltip's text, a label of our own: GTK's own tooltip label wraps long lines, and
  /// a device path broken in the middle is hard to read.
  GObjectPtr<GtkWidget> hintLabel_;
  /// The place the tooltip showing now holds for (its THintInfo::CursorRect); the label
  /// keeps its text. GTK asks again on every pointer motion while a tooltip shows; inside
  /// the same place the answer stands, whichever control is under the pointer, so the
  /// facts behind it are read once per showing. Forgotten when the tooltip hides.
  std::optional<TRect> shownPlace_;
  /// GTK's tooltip window, watched once our label has been in it; cleared if it goes.
  GtkWidget* tooltipWindow_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  /// What the wheel and the touchpad have scrolled short of a whole notch.
  TWheel wheel_;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  bool closing_ = false;
  bool pressed_ = false;
  bool middlePressed_ = false;
  bool mapped_ = false;
};

}  // namespace plovik
