#include "toolkit/application.h"

#include <gtk/gtk.h>

#include <clocale>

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

namespace {

// What comes before the toolkit reads anything, once. GTK would set the locale itself and
// warn, on two lines, where the C library has no such locale (as over ssh from a system
// that sends LC_CTYPE=UTF-8); the terminal modes print nothing but what they were asked
// for, so the same call is made quietly, and a locale that cannot be had leaves "C", as
// under GTK. Once only: once a parse has begun, GTK warns at gtk_disable_setlocale(). GDK
// reads its settings from the environment when the parse begins.
void PrepareToolkit() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  gtk_disable_setlocale();
  std::setlocale(LC_ALL, "");
  PrepareDisplaySession();
}

}  // namespace

GOptionGroup* TApplication::OptionGroup() {
  PrepareToolkit();
  // FALSE: no display is opened while the options are parsed.
  return gtk_get_option_group(FALSE);
}

// After the options were parsed through OptionGroup(), GTK takes nothing more from argv
// here: gtk_init_check() finds GTK initialized and only opens the default display under the
// name --display gave; gtk_init() prints GTK's message and exits with status 1 where that
// fails.
void TApplication::Initialize(int* argc, char*** argv) {
  PrepareToolkit();
  gtk_init(argc, argv);
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  mainForm_->Show();
  gtk_main();
}

}  // namespace plovik
