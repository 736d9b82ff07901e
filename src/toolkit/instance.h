#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace plovik {

class TForm;

/// Which start of the program on a display is the running one, so that a display shows
/// one window of it. How the claim is held depends on the display the toolkit opened:
///  - X11: an X selection, as window and composite managers hold theirs, owned by a small
///    window of ours that is never mapped (instance_x11.cc). The X server drops it the
///    moment this client's connection ends, however the process ends. Starts on other
///    displays or screens do not meet.
///  - elsewhere (Wayland): a lock on a file in the user's runtime folder named for the
///    display, and a socket beside it on which later starts ask for the window
///    (instance_wayland.cc, runtime_claim.h). The kernel drops the lock however the
///    process ends.
/// Either way a crash leaves nothing behind, and the next start can claim it at once.
class TInstance {
 public:
  /// What ClaimOrActivate found.
  enum class TClaim {
    kFirst,      ///< this process now holds the display
    kActivated,  ///< another process holds it; its window was asked to the front
    kNoWindow,   ///< another process holds it but showed no window in the time given
  };

  /// `name` names the claim: on X11 the selection "_" + name + "_S" + the screen's number,
  /// and the property on the owner that names the window to bring forward, "_" + name +
  /// "_WINDOW"; elsewhere the files, name in lower case + "-" + the display. Needs the
  /// display open (after Application().Initialize).
  explicit TInstance(const std::string& name);
  ~TInstance();
  TInstance(const TInstance&) = delete;
  TInstance& operator=(const TInstance&) = delete;

  /// Claims the display for this process, or, where another process holds it, asks that
  /// process's window to the front (on X11 a request to the window manager, as a task list
  /// sends; elsewhere a request to the process itself, which presents its window) and
  /// returns kActivated. A running process that has not yet published its window is
  /// waited for, up to `wait`; one that ends meanwhile leaves the claim to this one.
  TClaim ClaimOrActivate(std::chrono::milliseconds wait);

  /// As the holder: names `form`'s window as the one later starts bring forward. Call once
  /// the form is shown.
  void Publish(const TForm& form);

  /// The display as the toolkit opened it (":0", "wayland-0").
  std::string DisplayName() const;

  /// One way of holding the claim.
  class TVariant {
   public:
    virtual ~TVariant() = default;
    virtual TClaim ClaimOrActivate(std::chrono::milliseconds wait) = 0;
    virtual void Publish(const TForm& form) = 0;
  };

 private:
  std::unique_ptr<TVariant> variant_;
};

}  // namespace plovik
