// One window per Wayland display: the claim is a lock in the user's runtime folder, and a
// later start asks the holder over a socket to present its window (see TInstance and
// TRuntimeClaim). A Wayland client cannot raise or focus another client's window; only
// the window's own process can ask the compositor to activate it, so the holder does.
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "toolkit/display_session.h"
#include "toolkit/form.h"
#include "toolkit/instance_variants.h"
#include "toolkit/runtime_claim.h"

namespace plovik {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// How long one request waits for the holder's answer; the holder answers from its main
// loop, at once unless it is busy.
constexpr auto kAnswerWait = std::chrono::milliseconds(1000);
// The request, followed by the requester's activation token where it has one.
constexpr std::string_view kPresent = "present";

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class TWaylandInstance : public TInstance::TVariant {
 public:
  using TClaim = TInstance::TClaim;

  explicit TWaylandInstance(const std::string& name)
      : claim_(g_get_user_runtime_dir(), LowerCase(name),
               gdk_display_get_name(gdk_display_get_default())) {}

  TClaim ClaimOrActivate(std::chrono::milliseconds wait) override {
    std::string request(kPresent);
    if (!LaunchActivationToken().empty()) request += " " + LaunchActivationToken();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      switch (claim_.TryClaimOrAsk(request, kAnswerWait)) {
        case TRuntimeClaim::TTry::kHeld:
          return TClaim::kFirst;
        case TRuntimeClaim::TTry::kUnusable:
          // Without a lock nothing can tell whether another start runs here: this one
          // opens its window rather than none at all.
          g_debug("cannot lock %s: one window per display is not kept", claim_.LockPath().c_str());
          return TClaim::kFirst;
        case TRuntimeClaim::TTry::kAnswered:
          return TClaim::kActivated;
        case TRuntimeClaim::TTry::kNoAnswer:
          // The holder is still starting (it listens once its window is shown); one that
          // ended meanwhile leaves the lock to the next round.
          break;
      }
      if (std::chrono::steady_clock::now() >= deadline) return TClaim::kNoWindow;
      g_usleep(std::chrono::duration_cast<std::chrono::microseconds>(kPollInterval).count());
    }
  }

  void Publish(const TForm& form) override {
    GtkWidget* window = form.Handle();
    if (!claim_.Listen([window](const std::string& request) { Present(window, request); }))
      g_debug("cannot listen on %s: later starts find no window", claim_.SocketPath().c_str());
  }

 private:
  // Carries out a later start's request: the window is presented, which on Wayland asks
  // the compositor to activate it (xdg-activation), with the token the later start was
  // launched with where it had one. What the compositor then does is its own choice:
  // focus the window, or only mark it as wanting attention.
  static void Present(GtkWidget* window, const std::string& request) {
    if (request.compare(0, kPresent.size(), kPresent) != 0) return;
#ifdef GDK_WINDOWING_WAYLAND
    if (request.size() > kPresent.size() + 1 && request[kPresent.size()] == ' ') {
      GdkDisplay* display = gtk_widget_get_display(window);
      const std::string token = request.substr(kPresent.size() + 1);
      const bool printable =
          std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
      if (printable && GDK_IS_WAYLAND_DISPLAY(display))
        gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    }
#endif
    gtk_window_present(GTK_WINDOW(window));
  }

  TRuntimeClaim claim_;
};

}  // namespace

std::unique_ptr<TInstance::TVariant> MakeWaylandInstance(const std::string& name) {
  return std::make_unique<TWaylandInstance>(name);
}

}  // namespace plovik
