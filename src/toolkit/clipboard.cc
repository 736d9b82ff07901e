#include "toolkit/clipboard.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>
#include <vector>

#include "toolkit/clipboard_targets.h"

namespace plovik {
namespace {

// What we serve and under which targets; it lives as long as we own the selection.
struct Offer {
  std::string text;
  std::vector<TextTarget> targets;
};

Offer& Served() {
  static Offer offer;
  return offer;
}

// `info` is the target's index in the offer, set when the targets were handed to GTK.
void GetText(GtkClipboard*, GtkSelectionData* data, guint info, gpointer) {
  const Offer& offer = Served();
  if (info < offer.targets.size()) ServeText(data, offer.targets[info], offer.text);
}

void ClearText(GtkClipboard*, gpointer) {}

// One request to the clipboard manager, answered by a SelectionNotify on `requestor`.
struct StoreRequest {
  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop{g_main_loop_new(nullptr, FALSE),
                                                                &g_main_loop_unref};
  TClipboard::THandOver result = TClipboard::THandOver::kNoAnswer;
  bool waitEnded = false;
};

gboolean OnManagerAnswer(GtkWidget*, GdkEventSelection* event, gpointer data) {
  if (event->selection != gdk_atom_intern_static_string("CLIPBOARD_MANAGER")) return FALSE;
  auto* request = static_cast<StoreRequest*>(data);
  // The manager names the request's property when it has the data, and none when not.
  request->result =
      event->property == GDK_NONE ? TClipboard::THandOver::kRefused : TClipboard::THandOver::kKept;
  g_main_loop_quit(request->loop.get());
  return TRUE;
}

gboolean OnManagerSilent(gpointer data) {
  auto* request = static_cast<StoreRequest*>(data);
  request->waitEnded = true;
  g_main_loop_quit(request->loop.get());
  return G_SOURCE_REMOVE;
}

// A window of ours that is never mapped, to receive the manager's answer.
class TRequestor {
 public:
  TRequestor() : widget_(gtk_invisible_new()) { gtk_widget_realize(widget_); }
  ~TRequestor() { gtk_widget_destroy(widget_); }
  TRequestor(const TRequestor&) = delete;
  TRequestor& operator=(const TRequestor&) = delete;
  GtkWidget* get() const { return widget_; }

 private:
  GtkWidget* widget_;
};

// Whether a window of this process owns the clipboard, as the server says: only while no
// other program has taken it since our last copy. GDK also knows windows of other programs
// that once asked us for a selection, and a later program may get the same window id, so
// only a window of our own counts.
bool OwnedHere(GdkDisplay* display) {
  GdkWindow* owner = gdk_selection_owner_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  return owner != nullptr && gdk_window_get_window_type(owner) != GDK_WINDOW_FOREIGN;
}

}  // namespace

bool TClipboard::SetAsText(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  Offer offer{text, TextTargets(text)};
  std::vector<GtkTargetEntry> entries;
  for (std::size_t i = 0; i < offer.targets.size(); ++i) {
    // GTK copies the entries; the name is only read.
    entries.push_back({const_cast<gchar*>(offer.targets[i].name), 0, static_cast<guint>(i)});
  }
  // Set the offer first: taking the selection from ourselves calls ClearText, never GetText.
  Offer previous = std::exchange(Served(), std::move(offer));
  gboolean ok = gtk_clipboard_set_with_data(
      clipboard, entries.data(), static_cast<guint>(entries.size()), &GetText, &ClearText, nullptr);
  if (!ok) Served() = std::move(previous);
  return ok != FALSE;
}

TClipboard::THandOver TClipboard::HandToManager(std::chrono::milliseconds wait) {
  GdkDisplay* display = gdk_display_get_default();
  if (!OwnedHere(display)) return THandOver::kNotOurs;
  if (!gdk_display_supports_clipboard_persistence(display)) return THandOver::kNoManager;

  std::vector<GdkAtom> targets;
  for (const TextTarget& target : Served().targets)
    targets.push_back(gdk_atom_intern(target.name, FALSE));
  TRequestor requestor;
  StoreRequest request;
  const gulong handler = g_signal_connect(requestor.get(), "selection-notify-event",
                                          G_CALLBACK(&OnManagerAnswer), &request);
  gdk_display_store_clipboard(display, gtk_widget_get_window(requestor.get()), GDK_CURRENT_TIME,
                              targets.data(), static_cast<gint>(targets.size()));
  // The manager asks us for each format while we wait here: the default main context, in
  // which GTK answers selection requests, keeps running.
  const guint timeout = g_timeout_add(static_cast<guint>(wait.count()), &OnManagerSilent, &request);
  g_main_loop_run(request.loop.get());
  if (!request.waitEnded) g_source_remove(timeout);
  g_signal_handler_disconnect(requestor.get(), handler);
  return request.result;
}

}  // namespace plovik
