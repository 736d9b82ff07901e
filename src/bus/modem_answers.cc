/*
 * Turns ModemManager's D-Bus answers and signals, given as GVariants, into changes to a
 * ModemPortTable. Each public function checks the variant's type first and returns with the table
 * unchanged on a mismatch, then unpacks it with GVariant format strings. PutIfModem reads the
 * modem interface's property dictionary into a ModemFacts through SetProperties, which hands each
 * property to SetProperty. A null or wrongly typed value leaves the field empty, so passing
 * nullptr to SetProperty clears it. Every child variant or iterator taken out is held by an owner
 * so that it is released on each pass.
 */
#include "bus/modem_answers.h"

#include <cstring>
#include <string>
#include <utility>

#include "bus/bus_constants.h"
#include "os/glib_owner.h"

namespace plovik {
namespace {

// The null check lets callers pass nullptr and get the same result as for a value of the wrong
// type.
bool IsOfType(GVariant* value, const char* type) {
  return value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE(type));
}

std::vector<ModemPort> PortsOf(GVariant* ports) {
  std::vector<ModemPort> out;
  // A null or wrongly typed value gives an empty list, so the modem then lists no ports.
  if (!IsOfType(ports, kPortsType)) return out;
  GVariantIter iter;
  g_variant_iter_init(&iter, ports);
  const char* name = nullptr;
  guint32 type = 0;
  while (g_variant_iter_next(&iter, "(&su)", &name, &type)) {
    // Building the std::string copies the borrowed "&s" text before the variant is released. The
    // cast keeps unnamed numbers as they came.
    out.push_back(ModemPort{name, static_cast<ModemPortType>(type)});
  }
  return out;
}

std::string StringOf(GVariant* value) {
  if (!IsOfType(value, "s")) return {};
  return g_variant_get_string(value, nullptr);
}

/// Sets the field of `facts` that property `name` fills; other properties are not read.
void SetProperty(const char* name, GVariant* value, ModemFacts& facts) {
  if (std::strcmp(name, kPortsProperty) == 0) {
    facts.ports = PortsOf(value);
  } else if (std::strcmp(name, kPrimaryPortProperty) == 0) {
    facts.primaryPort = StringOf(value);
  } else if (std::strcmp(name, kDeviceProperty) == 0) {
    facts.device = StringOf(value);
  }
}

/// Applies each property of an "a{sv}" dictionary to `facts`.
void SetProperties(GVariant* properties, ModemFacts& facts) {
  GVariantIter iter;
  g_variant_iter_init(&iter, properties);
  const char* name = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
    // With "v", each value comes back as a new reference, so it is owned here and released on
    // every pass.
    VariantOwner owned(value);
    SetProperty(name, value, facts);
  }
}

/// Puts the object at `path` in `table` when its "a{sa{sv}}" interfaces hold the modem
/// interface.
void PutIfModem(const char* path, GVariant* interfaces, ModemPortTable& table) {
  // The lookup gives nullptr when the modem interface is absent or is not a dictionary, and then
  // the object is skipped.
  VariantOwner modem(g_variant_lookup_value(interfaces, kModemInterface, G_VARIANT_TYPE_VARDICT));
  if (!modem) return;
  ModemFacts facts;
  SetProperties(modem.get(), facts);
  // Put replaces the entry as a whole, so nothing said earlier of this path survives.
  table.Put(path, std::move(facts));
}

}  // namespace

void ApplyManagedObjects(GVariant* answer, ModemPortTable& table) {
  if (!IsOfType(answer, kManagedObjectsType)) return;
  // The new table is built apart and moved in at the end, so a wrongly typed answer leaves the old
  // table as it was.
  ModemPortTable fresh;
  // Child 0 is the object dictionary inside the answer's one-element tuple.
  VariantOwner objects(g_variant_get_child_value(answer, 0));
  GVariantIter iter;
  g_variant_iter_init(&iter, objects.get());
  const char* path = nullptr;
  GVariant* interfaces = nullptr;
  while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    VariantOwner owned(interfaces);
    PutIfModem(path, interfaces, fresh);
  }
  table = std::move(fresh);
}

void ApplyInterfacesAdded(GVariant* parameters, ModemPortTable& table) {
  if (!IsOfType(parameters, kInterfacesAddedType)) return;
  const char* path = nullptr;
  GVariant* interfaces = nullptr;
  g_variant_get(parameters, "(&o@a{sa{sv}})", &path, &interfaces);
  VariantOwner owned(interfaces);
  PutIfModem(path, interfaces, table);
}

void ApplyInterfacesRemoved(GVariant* parameters, ModemPortTable& table) {
  if (!IsOfType(parameters, kInterfacesRemovedType)) return;
  const char* path = nullptr;
  GVariantIter* names = nullptr;
  // "as" into a GVariantIter* gives a new iterator that the caller frees, hence IterOwner.
  g_variant_get(parameters, "(&oas)", &path, &names);
  IterOwner ownedNames(names);
  const char* name = nullptr;
  bool modemGoes = false;
  while (g_variant_iter_next(names, "&s", &name)) {
    if (std::strcmp(name, kModemInterface) == 0) modemGoes = true;
  }
  // Removing a path that is not in the table changes nothing.
  if (modemGoes) table.Remove(path);
}

void ApplyPropertiesChanged(const char* path, GVariant* parameters, ModemPortTable& table) {
  if (path == nullptr || !IsOfType(parameters, kPropertiesChangedType)) return;
  const char* interface = nullptr;
  GVariant* changed = nullptr;
  GVariantIter* invalidated = nullptr;
  g_variant_get(parameters, "(&s@a{sv}as)", &interface, &changed, &invalidated);
  VariantOwner ownedChanged(changed);
  IterOwner ownedInvalidated(invalidated);
  // Other interfaces, and paths that are not in the table, yield no modem, so this signal never
  // adds one.
  ModemFacts* modem = std::strcmp(interface, kModemInterface) == 0 ? table.Find(path) : nullptr;
  if (modem != nullptr) SetProperties(changed, *modem);
  const char* name = nullptr;
  // Invalidated names are cleared after the changed values are set, so a name in both lists ends
  // up cleared.
  while (g_variant_iter_next(invalidated, "&s", &name)) {
    // A property whose new value was not sent is no longer known.
    if (modem != nullptr) SetProperty(name, nullptr, *modem);
  }
}

}  // namespace plovik
