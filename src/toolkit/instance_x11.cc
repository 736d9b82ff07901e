// One window per X screen: the claim is an X selection (see TInstance).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "toolkit/form.h"
#include "toolkit/instance_variants.h"

namespace plovik {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
// _NET_ACTIVE_WINDOW's source indication for a pager or task list: the user asked for it.
constexpr long kSourcePager = 2;

GdkDisplay* TheDisplay() { return gdk_display_get_default(); }
Display* TheXDisplay() { return GDK_DISPLAY_XDISPLAY(TheDisplay()); }
Atom AtomOf(const std::string& name) {
  return gdk_x11_get_xatom_by_name_for_display(TheDisplay(), name.c_str());
}

// The window `holder` names in `property`, or None while it names none (or is gone).
Window PublishedWindow(Window holder, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The holder may end between our question and the server's answer: a BadWindow then
  // only means there is nothing to read yet.
  gdk_x11_display_error_trap_push(TheDisplay());
  const int status = XGetWindowProperty(TheXDisplay(), holder, property, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data);
  const int error = gdk_x11_display_error_trap_pop(TheDisplay());
  Window published = None;
  if (status == Success && error == 0 && type == XA_WINDOW && format == 32 && count == 1)
    published = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return published;
}

class TX11Instance : public TInstance::TVariant {
 public:
  using TClaim = TInstance::TClaim;

  explicit TX11Instance(const std::string& name);
  ~TX11Instance() override;
  TX11Instance(const TX11Instance&) = delete;
  TX11Instance& operator=(const TX11Instance&) = delete;

  TClaim ClaimOrActivate(std::chrono::milliseconds wait) override;
  void Publish(const TForm& form) override;

 private:
  unsigned long TryClaim(unsigned int time);
  bool Activate(unsigned long holder, unsigned int time);

  GtkWidget* owner_ = nullptr;
  std::string selectionName_;
  std::string windowProperty_;
};

TX11Instance::TX11Instance(const std::string& name)
    : selectionName_("_" + name + "_S" +
                     std::to_string(gdk_x11_screen_get_screen_number(gdk_screen_get_default()))),
      windowProperty_("_" + name + "_WINDOW") {
  owner_ = gtk_invisible_new_for_screen(gdk_screen_get_default());
  // A timestamp for the claim comes from a property change on our own window.
  gtk_widget_add_events(owner_, GDK_PROPERTY_CHANGE_MASK);
  gtk_widget_realize(owner_);
}

TX11Instance::~TX11Instance() { gtk_widget_destroy(owner_); }

// Returns the holder of the selection after the attempt: our own window when we hold it.
unsigned long TX11Instance::TryClaim(unsigned int time) {
  Display* dpy = TheXDisplay();
  const Atom selection = AtomOf(selectionName_);
  // Two starts at the same moment could both find no owner and both take it, the later
  // one silently replacing the earlier: the look and the take happen under a server grab,
  // so they are one step.
  gdk_x11_display_grab(TheDisplay());
  if (XGetSelectionOwner(dpy, selection) == None) {
    // Through GTK, so that it answers other clients' requests for the selection's targets.
    gtk_selection_owner_set_for_display(
        TheDisplay(), owner_, gdk_x11_xatom_to_atom_for_display(TheDisplay(), selection), time);
  }
  gdk_x11_display_ungrab(TheDisplay());
  // A claim with a timestamp older than the selection's last change has no effect: only
  // the owner as the server now sees it counts.
  return XGetSelectionOwner(dpy, selection);
}

bool TX11Instance::Activate(unsigned long holder, unsigned int time) {
  const Window target = PublishedWindow(holder, AtomOf(windowProperty_));
  if (target == None) return false;
  Display* dpy = TheXDisplay();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = kSourcePager;
  event.xclient.data.l[1] = static_cast<long>(time);
  event.xclient.data.l[2] = None;  // no window of ours is active
  const Window root = GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_screen_get_default()));
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Delivered before this process goes.
  XSync(dpy, False);
  return true;
}

TX11Instance::TClaim TX11Instance::ClaimOrActivate(std::chrono::milliseconds wait) {
  GdkWindow* ownWindow = gtk_widget_get_window(owner_);
  const Window mine = GDK_WINDOW_XID(ownWindow);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const unsigned int time = gdk_x11_get_server_time(ownWindow);
    const Window holder = TryClaim(time);
    if (holder == mine) return TClaim::kFirst;
    // A holder that names no window yet is still starting: ask again shortly. No holder at
    // all means the one that held it ended just then, and the next round claims it afresh.
    if (holder != None && Activate(holder, time)) return TClaim::kActivated;
    if (std::chrono::steady_clock::now() >= deadline) return TClaim::kNoWindow;
    g_usleep(std::chrono::duration_cast<std::chrono::microseconds>(kPollInterval).count());
  }
}

void TX11Instance::Publish(const TForm& form) {
  GdkWindow* window = gtk_widget_get_window(form.Handle());
  if (window == nullptr) return;
  const unsigned long id = GDK_WINDOW_XID(window);
  XChangeProperty(TheXDisplay(), GDK_WINDOW_XID(gtk_widget_get_window(owner_)),
                  AtomOf(windowProperty_), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
  XFlush(TheXDisplay());
}

}  // namespace

std::unique_ptr<TInstance::TVariant> MakeX11Instance(const std::string& name) {
  return std::make_unique<TX11Instance>(name);
}

}  // namespace plovik
