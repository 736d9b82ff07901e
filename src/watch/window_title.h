#pragma once

#include <string>

namespace plovik {

/// The one thing the event stages need from the main window: its title. The window
/// implements it over the toolkit; tests keep the titles in plain data.
class WindowTitle {
 public:
  virtual ~WindowTitle() = default;

  /// Sets the window title.
  virtual void SetTitle(const std::string& text) = 0;
};

}  // namespace plovik
