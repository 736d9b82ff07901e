/*
 * Wraps GTK menus: each TMenuItem appends a labelled GTK item to its popup menu and runs its
 * OnClick when GTK activates that item.
 */
#include "toolkit/menu.h"

#include "os/display_text.h"

namespace plovik {

TMenuItem::TMenuItem(TPopupMenu* menu, std::string name, const std::string& caption)
    : TComponent(menu, std::move(name)) {
  // DisplayText escapes control characters and invalid UTF-8 bytes so the label still shows.
  GtkWidget* item = gtk_menu_item_new_with_label(DisplayText(caption).c_str());
  g_signal_connect(item, "activate", G_CALLBACK(&TMenuItem::OnActivate), this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu->Menu()), item);
  gtk_widget_show(item);
}

void TMenuItem::OnActivate(GtkMenuItem*, gpointer self) {
  RunHandler(static_cast<TMenuItem*>(self)->OnClick);
}

TPopupMenu::TPopupMenu(TComponent* owner, std::string name)
    : TComponent(owner, std::move(name)), menu_(gtk_menu_new()) {
  // Sinks the floating reference; the destructor destroys the menu, then drops that reference.
  g_object_ref_sink(menu_);
}

TPopupMenu::~TPopupMenu() {
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void TPopupMenu::Popup(const GdkEvent* trigger) {
  gtk_menu_popup_at_pointer(GTK_MENU(menu_), trigger);
}

}  // namespace plovik
