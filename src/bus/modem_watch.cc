#include "bus/modem_watch.h"

#include <gio/gio.h>

#include <cstring>
#include <utility>

#include "bus/bus_constants.h"
#include "bus/modem_answers.h"
#include "bus/modem_ports.h"
#include "os/glib_owner.h"

namespace plovik {
namespace {

/// One signal subscription on a connection, ended with its owner.
class SignalSubscription {
 public:
  SignalSubscription() = default;
  SignalSubscription(GDBusConnection* connection, guint id)
      : connection_(G_DBUS_CONNECTION(g_object_ref(connection))), id_(id) {}
  SignalSubscription(SignalSubscription&& other) noexcept
      : connection_(std::move(other.connection_)), id_(std::exchange(other.id_, 0)) {}
  SignalSubscription& operator=(SignalSubscription&& other) noexcept {
    if (this != &other) {
      End();
      connection_ = std::move(other.connection_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~SignalSubscription() { End(); }

 private:
  void End() {
    if (id_ != 0) g_dbus_connection_signal_unsubscribe(connection_.get(), id_);
    id_ = 0;
    connection_.Reset();
  }

  ObjectOwner<GDBusConnection> connection_;
  guint id_ = 0;
};

/// What the watch holds, GUI thread only, for the life of the process.
struct ModemWatch {
  bool started = false;
  ObjectOwner<GDBusConnection> connection;
  // While the name has an owner: the signals of that owner, and the call for its modems
  // until it is answered or the owner goes.
  SignalSubscription objectSignals;
  SignalSubscription propertySignals;
  ObjectOwner<GCancellable> pending;
};

ModemWatch Watch;

void OnManagedObjects(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  VariantOwner answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
  ErrorOwner failure(error);
  // Cancelled: the owner that was asked has gone. Any other failure (an owner that is no
  // ModemManager, one that fails or quits first) is no answer; the table keeps what the
  // signals said.
  if (!answer) {
    g_debug("no modems from ModemManager: %s", failure.get()->message);
    return;
  }
  ApplyManagedObjects(answer.get(), ModemPorts());
}

void OnObjectManagerSignal(GDBusConnection*, const char*, const char*, const char*,
                           const char* signal, GVariant* parameters, gpointer) {
  if (std::strcmp(signal, kInterfacesAdded) == 0) {
    ApplyInterfacesAdded(parameters, ModemPorts());
  } else if (std::strcmp(signal, kInterfacesRemoved) == 0) {
    ApplyInterfacesRemoved(parameters, ModemPorts());
  }
}

void OnPropertiesChanged(GDBusConnection*, const char*, const char* path, const char*, const char*,
                         GVariant* parameters, gpointer) {
  ApplyPropertiesChanged(path, parameters, ModemPorts());
}

void ForgetOwner() {
  if (Watch.pending) g_cancellable_cancel(Watch.pending.get());
  Watch.pending.Reset();
  Watch.objectSignals = SignalSubscription();
  Watch.propertySignals = SignalSubscription();
  ModemPorts().Clear();
}

void OnNameAppeared(GDBusConnection* connection, const char*, const char* owner, gpointer) {
  ForgetOwner();
  // Signals and the call go to this owner by its unique name, so a later owner's signals
  // never mix with this one's answer. The subscriptions come first: the bus then passes
  // on every change made after the answer was sent.
  Watch.objectSignals = SignalSubscription(
      connection, g_dbus_connection_signal_subscribe(
                      connection, owner, kObjectManagerInterface, nullptr, kModemManagerPath,
                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnObjectManagerSignal, nullptr, nullptr));
  Watch.propertySignals = SignalSubscription(
      connection, g_dbus_connection_signal_subscribe(connection, owner, kPropertiesInterface,
                                                     kPropertiesChanged, nullptr, kModemInterface,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, OnPropertiesChanged,
                                                     nullptr, nullptr));
  Watch.pending = ObjectOwner<GCancellable>(g_cancellable_new());
  // No time-out: a slow ModemManager's answer still counts whenever it comes; the call
  // ends when the owner goes.
  g_dbus_connection_call(connection, owner, kModemManagerPath, kObjectManagerInterface,
                         kGetManagedObjects, nullptr, G_VARIANT_TYPE(kManagedObjectsType),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, Watch.pending.get(),
                         OnManagedObjects, nullptr);
}

void OnNameVanished(GDBusConnection*, const char*, gpointer) { ForgetOwner(); }

void OnConnected(GObject*, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  ObjectOwner<GDBusConnection> connection(g_dbus_connection_new_for_address_finish(result, &error));
  ErrorOwner failure(error);
  // No system bus (none running, or a desktop without one): nothing to say of any port.
  if (!connection) {
    g_debug("no system bus: %s", failure.get()->message);
    return;
  }
  Watch.connection = std::move(connection);
  // Watched for the life of the process: the watch is never ended.
  g_bus_watch_name_on_connection(Watch.connection.get(), kModemManagerName,
                                 G_BUS_NAME_WATCHER_FLAGS_NONE, OnNameAppeared, OnNameVanished,
                                 nullptr, nullptr);
}

}  // namespace

void StartModemWatch() {
  if (Watch.started) return;
  Watch.started = true;
  GError* error = nullptr;
  // The system bus's address is the standard variable's or the fixed socket path: nothing
  // here touches the bus yet.
  StringOwner address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
  ErrorOwner failure(error);
  if (!address) {
    g_debug("no system bus address: %s", failure.get()->message);
    return;
  }
  // A connection of our own rather than GLib's shared one, which ends the process when the
  // bus closes it. Connecting and authenticating run on GLib's worker threads.
  g_dbus_connection_new_for_address(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, OnConnected, nullptr);
}

}  // namespace plovik
