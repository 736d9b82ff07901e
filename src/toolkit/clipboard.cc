#include "toolkit/clipboard.h"

#include <gtk/gtk.h>

namespace plovik {
namespace {

// The text we serve; it lives as long as we own the selection.
std::string& Served() {
  static std::string text;
  return text;
}

void GetText(GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
  const std::string& text = Served();
  gtk_selection_data_set_text(data, text.c_str(), static_cast<gint>(text.size()));
}

void ClearText(GtkClipboard*, gpointer) {}

}  // namespace

bool TClipboard::SetAsText(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  int count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  // Set the text first: taking the selection from ourselves calls ClearText, never GetText.
  std::string previous = Served();
  Served() = text;
  gboolean ok = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), &GetText,
                                            &ClearText, nullptr);
  gtk_target_table_free(targets, count);
  if (!ok) Served() = previous;
  return ok != FALSE;
}

}  // namespace plovik
