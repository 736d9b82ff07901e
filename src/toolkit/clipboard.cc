#include "toolkit/clipboard.h"

#include <gtk/gtk.h>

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

}  // namespace plovik
