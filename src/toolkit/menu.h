#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/component.h"

namespace plovik {

class TPopupMenu;

/// One entry of a popup menu.
class TMenuItem : public TComponent {
 public:
  TMenuItem(TPopupMenu* menu, std::string name, const std::string& caption);
  std::function<void()> OnClick;

 private:
  static void OnActivate(GtkMenuItem* item, gpointer self);
};

/// A context menu, opened at the pointer.
class TPopupMenu : public TComponent {
 public:
  TPopupMenu(TComponent* owner, std::string name);
  ~TPopupMenu() override;

  /// Opens the menu at the pointer, for the button press `trigger`.
  void Popup(const GdkEvent* trigger);
  GtkWidget* Menu() const { return menu_; }

 private:
  GtkWidget* menu_;
};

}  // namespace plovik
