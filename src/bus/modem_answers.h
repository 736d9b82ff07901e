#pragma once

#include <glib.h>

#include "bus/modem_ports.h"

namespace plovik {

// ModemManager's answers and signals, applied to a table. Each takes the GVariant as it
// came off the bus; one of another type than the one named changes nothing, and a property
// of an unexpected type counts as not said. Only objects with the modem interface count.

/// A GetManagedObjects answer, "(a{oa{sa{sv}}})": the table then holds these modems alone.
void ApplyManagedObjects(GVariant* answer, ModemPortTable& table);

/// The parameters of InterfacesAdded, "(oa{sa{sv}})": a new modem, if the modem interface
/// is among those added.
void ApplyInterfacesAdded(GVariant* parameters, ModemPortTable& table);

/// The parameters of InterfacesRemoved, "(oas)": the modem goes when its modem interface
/// does.
void ApplyInterfacesRemoved(GVariant* parameters, ModemPortTable& table);

/// The parameters of PropertiesChanged, "(sa{sv}as)", sent by the object at `path`: for a
/// known modem's modem interface, the changed properties take their new values and the
/// invalidated ones count as not said.
void ApplyPropertiesChanged(const char* path, GVariant* parameters, ModemPortTable& table);

}  // namespace plovik
