#include "toolkit/accessibility_bus.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include "os/glib_owner.h"

namespace plovik {
namespace {

// The accessibility bus's launcher on the session bus, and its one question.
constexpr const char* kLauncherName = "org.a11y.Bus";
constexpr const char* kLauncherPath = "/org/a11y/bus";
constexpr const char* kLauncherInterface = "org.a11y.Bus";
constexpr const char* kGetAddress = "GetAddress";
constexpr const char* kGetAddressType = "(s)";

using ContextOwner = GlibOwner<GMainContext, g_main_context_unref>;

/// One question in flight, filled in by the callbacks, which run in `context` alone.
struct Question {
  ContextOwner context{g_main_context_new()};
  ObjectOwner<GCancellable> cancel{g_cancellable_new()};
  gint64 deadline = 0;  // monotonic, in microseconds
  ObjectOwner<GDBusConnection> connection;
  std::optional<std::string> address;
  bool done = false;
  bool timedOut = false;
};

/// A question given up on, kept where the leak check can see it: GLib's worker may still
/// wait on the bus for it, and would answer into it.
Question* Abandoned = nullptr;

int RemainingMs(const Question& question) {
  const gint64 left = (question.deadline - g_get_monotonic_time()) / 1000;
  return left > 1 ? static_cast<int>(left) : 1;
}

void OnAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<Question*>(data);
  GError* error = nullptr;
  VariantOwner answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
  ErrorOwner failure(error);
  if (answer) {
    const char* address = nullptr;
    g_variant_get(answer.get(), "(&s)", &address);
    if (address != nullptr && *address != '\0') question->address = address;
  } else {
    g_debug("no accessibility bus: %s", failure.get()->message);
  }
  question->done = true;
}

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<Question*>(data);
  GError* error = nullptr;
  question->connection =
      ObjectOwner<GDBusConnection>(g_dbus_connection_new_for_address_finish(result, &error));
  ErrorOwner failure(error);
  if (!question->connection) {
    g_debug("no session bus: %s", failure.get()->message);
    question->done = true;
    return;
  }
  // Without NO_AUTO_START, as the bridge asks: the session bus may start the launcher.
  g_dbus_connection_call(question->connection.get(), kLauncherName, kLauncherPath,
                         kLauncherInterface, kGetAddress, nullptr, G_VARIANT_TYPE(kGetAddressType),
                         G_DBUS_CALL_FLAGS_NONE, RemainingMs(*question), question->cancel.get(),
                         OnAnswer, question);
}

gboolean OnTimeOut(gpointer data) {
  static_cast<Question*>(data)->timedOut = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<std::string> SessionBusAddress() {
  const char* named = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != '\0') return std::string(named);
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return std::nullopt;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st = {};
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  StringOwner escaped(g_dbus_address_escape_value(socket.c_str()));
  return "unix:path=" + std::string(escaped.get());
}

std::optional<std::string> AskAccessibilityBusAddress(const std::string& sessionAddress,
                                                      int waitMs) {
  auto* question = new Question;
  GMainContext* context = question->context.get();
  question->deadline = g_get_monotonic_time() + gint64{waitMs} * 1000;
  g_main_context_push_thread_default(context);
  // A connection of our own rather than GLib's shared one, which would stay open, and
  // asynchronous, since making a connection has no time limit of its own.
  g_dbus_connection_new_for_address(
      sessionAddress.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, question->cancel.get(), OnConnected, question);
  GSource* timer = g_timeout_source_new(static_cast<guint>(waitMs));
  g_source_set_callback(timer, OnTimeOut, question, nullptr);
  g_source_attach(timer, context);
  while (!question->done && !question->timedOut) g_main_context_iteration(context, TRUE);
  if (!question->done) {
    g_debug("no accessibility bus: the session bus gave no answer in %d ms", waitMs);
    // A call in flight ends at once when cancelled; a connection still being made may not.
    g_cancellable_cancel(question->cancel.get());
    while (!question->done && g_main_context_iteration(context, FALSE)) {
    }
  }
  g_source_destroy(timer);
  g_source_unref(timer);
  g_main_context_pop_thread_default(context);
  if (!question->done) {
    Abandoned = question;
    return std::nullopt;
  }
  std::optional<std::string> address = std::move(question->address);
  delete question;  // and with it the connection, which closes
  return address;
}

}  // namespace plovik
