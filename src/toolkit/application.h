#pragma once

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
  /// Starts the toolkit with the command line (it takes its own standard options from it)
  /// and opens the display. Without a display the toolkit says why and ends the process.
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
