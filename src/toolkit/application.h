#pragma once

#include <glib.h>

#include <memory>
#include <string>

namespace plovik {

class TForm;

/// The application object: toolkit start, the main form and the event loop.
class TApplication {
 public:
  /// The title used wherever the desktop wants an application name; empty means the
  /// executable's file name.
  void SetTitle(const std::string& title);
  /// The toolkit's standard options (--display, --class, --name, --gtk-module, ...) as an
  /// option group for the program's GOptionContext, which takes it over. Parsing them readies
  /// the toolkit but opens no display. Sets the locale from the environment, as the toolkit
  /// does, but never warns on standard error where the C library lacks that locale.
  GOptionGroup* OptionGroup();
  /// Opens the display: the one --display named when the command line was parsed with
  /// OptionGroup(), else the environment's. Called without that parse, it first takes the
  /// toolkit's options from `argc`/`argv` itself. Without a display the toolkit says why
  /// (one line on standard error) and ends the process with status 1.
  void Initialize(int* argc, char*** argv);
  /// Makes `form` the main form: the event loop shows it and ends when it closes.
  void SetMainForm(TForm* form) { mainForm_ = form; }
  /// Shows the main form and handles events until the application is terminated.
  void Run();

 private:
  TForm* mainForm_ = nullptr;
};

TApplication& Application();

}  // namespace plovik
