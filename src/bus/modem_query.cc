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

}  // namespace

ModemPortTable QueryModemPorts() {
  ModemPortTable table;
  GError* error = nullptr;
  StringOwner address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
  ErrorOwner noAddress(error);
  if (!address) return table;
  // A connection of our own rather than GLib's shared one, which ends the process when the
  // bus closes it.
  error = nullptr;
  ObjectOwner<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  ErrorOwner noConnection(error);
  if (!connection) {
    g_debug("no system bus: %s", noConnection.get()->message);
    return table;
  }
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
