/*
 * Keeps the modems in a std::map keyed by object path, so UseOf visits them in path order and the
 * first modem that lists the port wins. ModemPorts hands out one function-local table.
 */
#include "bus/modem_ports.h"

#include <utility>

namespace plovik {

void ModemPortTable::Put(const std::string& path, ModemFacts facts) {
  modems_[path] = std::move(facts);
}

ModemFacts* ModemPortTable::Find(const std::string& path) {
  const auto found = modems_.find(path);
  // The pointer stays valid until this entry is erased or the table is cleared or replaced.
  return found == modems_.end() ? nullptr : &found->second;
}

void ModemPortTable::Remove(const std::string& path) { modems_.erase(path); }

void ModemPortTable::Clear() { modems_.clear(); }

std::optional<ModemPortUse> ModemPortTable::UseOf(const std::string& name) const {
  for (const auto& [path, modem] : modems_) {
    // An empty primaryPort never matches, even for an empty name.
    const bool primary = !modem.primaryPort.empty() && modem.primaryPort == name;
    for (const ModemPort& port : modem.ports) {
      if (port.name == name) return ModemPortUse{port.type, primary, modem.device};
    }
    if (primary) return ModemPortUse{ModemPortType::kUnknown, true, modem.device};
  }
  return std::nullopt;
}

ModemPortTable& ModemPorts() {
  static ModemPortTable table;
  return table;
}

}  // namespace plovik
