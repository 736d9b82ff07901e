#include "bus/modem_query.h"

#include <gio/gio.h>

#include "bus/bus_constants.h"
#include "bus/modem_answers.h"
#include "os/glib_owner.h"

namespace plovik {
namespace {

/// The answer of `method` at `name`, or nullptr on an error or past the time.
VariantOwner Call(GDBusConnection* connection, const char* name, const char* path,
                  const char* interface, const char* method, GVariant* parameters,
                  const char* answerType) {
  GError* error = nullptr;
  VariantOwner answer(g_dbus_connection_call_sync(
      connection, name, path, interface, method, parameters, G_VARIANT_TYPE(answerType),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kModemQueryTimeoutMs, nullptr, &error));
  ErrorOwner failure(error);
  if (failure) g_debug("%s: %s", method, failure.get()->message);
  return answer;
}

/// Where a connection being made stands; the callback fills it in.
struct Connecting {
  GDBusConnection* connection = nullptr;
  bool done = false;
};

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* connecting = static_cast<Connecting*>(data);
  GError* error = nullptr;
  connecting->connection = g_dbus_connection_new_for_address_finish(result, &error);
  ErrorOwner failure(error);
  if (failure) g_debug("no system bus: %s", failure.get()->message);
  connecting->done = true;
}

/// A connection given up on, kept where the leak check can see it.
Connecting* Abandoned = nullptr;

gboolean WakeUp(gpointer) { return G_SOURCE_REMOVE; }

/// Runs `context` until `connecting` is done or `ms` have passed; whether it is done.
bool RunUntilDone(GMainContext* context, const Connecting& connecting, int ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64{ms} * 1000;
  GSource* timer = g_timeout_source_new(static_cast<guint>(ms));
  g_source_set_callback(timer, WakeUp, nullptr, nullptr);
  g_source_attach(timer, context);
  while (!connecting.done && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(context, TRUE);
  }
  g_source_destroy(timer);
  g_source_unref(timer);
  return connecting.done;
}

/// A connection of our own to the bus at `address`, or nullptr. Connecting and
/// authenticating take at most kModemQueryTimeoutMs: a bus that takes the connection and
/// never answers (a daemon that hangs) is no bus.
ObjectOwner<GDBusConnection> Connect(const char* address) {
  GlibOwner<GMainContext, g_main_context_unref> context(g_main_context_new());
  g_main_context_push_thread_default(context.get());
  ObjectOwner<GCancellable> cancel(g_cancellable_new());
  auto* connecting = new Connecting;
  // Rather than GLib's shared connection, which ends the process when the bus closes it.
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancel.get(), OnConnected, connecting);
  bool done = RunUntilDone(context.get(), *connecting, kModemQueryTimeoutMs);
  if (!done) {
    g_debug("no system bus: no answer in %d ms", kModemQueryTimeoutMs);
    g_cancellable_cancel(cancel.get());
    done = RunUntilDone(context.get(), *connecting, kModemQueryTimeoutMs);
  }
  g_main_context_pop_thread_default(context.get());
  if (!done) {
    // GLib's worker still waits on the bus and will answer into this context, which nobody
    // runs again: what it answers into stays, for the little while the process has left.
    Abandoned = connecting;
    return ObjectOwner<GDBusConnection>();
  }
  ObjectOwner<GDBusConnection> connection(connecting->connection);
  delete connecting;
  return connection;
}

}  // namespace

ModemPortTable QueryModemPorts() {
  ModemPortTable table;
  GError* error = nullptr;
  StringOwner address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
  ErrorOwner noAddress(error);
  if (!address) return table;
  ObjectOwner<GDBusConnection> connection = Connect(address.get());
  if (!connection) return table;
  // Asking a name without an owner could have the bus start ModemManager: ask first.
  VariantOwner owned = Call(connection.get(), kBusName, kBusPath, kBusInterface, kNameHasOwner,
                            g_variant_new("(s)", kModemManagerName), kNameHasOwnerType);
  gboolean hasOwner = FALSE;
  if (owned) g_variant_get(owned.get(), "(b)", &hasOwner);
  if (!hasOwner) return table;
  VariantOwner objects =
      Call(connection.get(), kModemManagerName, kModemManagerPath, kObjectManagerInterface,
           kGetManagedObjects, nullptr, kManagedObjectsType);
  if (objects) ApplyManagedObjects(objects.get(), table);
  return table;
}

}  // namespace plovik
