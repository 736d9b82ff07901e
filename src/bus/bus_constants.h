#pragma once

#include <cstdint>

namespace plovik {

// ModemManager on the system bus: its name, its object manager and the modem interface
// whose properties name the ports a modem uses.
inline constexpr const char* kModemManagerName = "org.freedesktop.ModemManager1";
inline constexpr const char* kModemManagerPath = "/org/freedesktop/ModemManager1";
inline constexpr const char* kObjectManagerInterface = "org.freedesktop.DBus.ObjectManager";
inline constexpr const char* kGetManagedObjects = "GetManagedObjects";
inline constexpr const char* kInterfacesAdded = "InterfacesAdded";
inline constexpr const char* kInterfacesRemoved = "InterfacesRemoved";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
inline constexpr const char* kPropertiesChanged = "PropertiesChanged";
inline constexpr const char* kModemInterface = "org.freedesktop.ModemManager1.Modem";
inline constexpr const char* kPortsProperty = "Ports";              // a(su): name, port type
inline constexpr const char* kPrimaryPortProperty = "PrimaryPort";  // s
inline constexpr const char* kDeviceProperty = "Device";            // s: the physical device

// The bus itself, asked whether a name has an owner.
inline constexpr const char* kBusName = "org.freedesktop.DBus";
inline constexpr const char* kBusPath = "/org/freedesktop/DBus";
inline constexpr const char* kBusInterface = "org.freedesktop.DBus";
inline constexpr const char* kNameHasOwner = "NameHasOwner";
inline constexpr const char* kNameHasOwnerType = "(b)";

/// How long a terminal mode waits for each answer of the bus when it asks ModemManager
/// once, in milliseconds; past it, nothing is known.
inline constexpr int kModemQueryTimeoutMs = 500;

// The signatures of the answers and signals read.
inline constexpr const char* kManagedObjectsType = "(a{oa{sa{sv}}})";
inline constexpr const char* kInterfacesAddedType = "(oa{sa{sv}})";
inline constexpr const char* kInterfacesRemovedType = "(oas)";
inline constexpr const char* kPropertiesChangedType = "(sa{sv}as)";
inline constexpr const char* kPortsType = "a(su)";

}  // namespace plovik
