#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <string>

namespace plovik {

class TForm;

/// Which start of the program on an X screen is the running one. The claim is an X
/// selection, as window and composite managers hold theirs, owned by a small window of
/// ours that is never mapped. The X server drops it the moment this client's connection
/// ends, however the process ends: a crash leaves nothing behind, and the next start can
/// claim it at once. Starts on other displays or screens do not meet.
class TInstance {
 public:
  /// What ClaimOrActivate found.
  enum class TClaim {
    kFirst,      ///< this process now holds the screen
    kActivated,  ///< another process holds it; its window was asked to the front
    kNoWindow,   ///< another process holds it but showed no window in the time given
  };

  /// `name` names the selection: "_" + name + "_S" + the screen's number, and the property
  /// on the owner that names the window to bring forward: "_" + name + "_WINDOW". Needs the
  /// display open (after Application().Initialize).
  explicit TInstance(const std::string& name);
  ~TInstance();
  TInstance(const TInstance&) = delete;
  TInstance& operator=(const TInstance&) = delete;

  /// Claims the default screen for this process, or, where another process holds it,
  /// sends the window manager a request to activate that process's window (as a task list
  /// does) and returns kActivated. A running process that has not yet published its window
  /// is waited for, up to `wait`; one that ends meanwhile leaves the claim to this one.
  TClaim ClaimOrActivate(std::chrono::milliseconds wait);

  /// As the holder: names `form`'s window as the one later starts bring forward. Call once
  /// the form is shown.
  void Publish(const TForm& form);

  /// The display as the toolkit opened it (":0").
  std::string DisplayName() const;

 private:
  unsigned long TryClaim(unsigned int time);
  bool Activate(unsigned long holder, unsigned int time);

  GtkWidget* owner_ = nullptr;
  std::string selectionName_;
  std::string windowProperty_;
};

}  // namespace plovik
