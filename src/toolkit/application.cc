#include "toolkit/application.h"

#include <gtk/gtk.h>

#include "toolkit/display_session.h"
#include "toolkit/form.h"

namespace plovik {

TApplication& Application() {
  static TApplication app;
  return app;
}

void TApplication::SetTitle(const std::string& title) {
  // Left unset, GLib answers with the program name, which is what an empty title means.
  if (!title.empty()) g_set_application_name(title.c_str());
}

void TApplication::Initialize(int* argc, char*** argv) {
  PrepareDisplaySession();
  gtk_init(argc, argv);
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  mainForm_->Show();
  gtk_main();
}

}  // namespace plovik
