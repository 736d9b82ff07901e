#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plovik {

/// How ModemManager uses a port of a modem (its MMModemPortType numbers). A number this
/// list does not name is kept as it came.
enum class ModemPortType : uint32_t {
  kUnknown = 1,
  kNet = 2,
  kAt = 3,
  kQcdm = 4,
  kGps = 5,
  kQmi = 6,
  kMbim = 7,
  kAudio = 8,
  kIgnored = 9,  ///< listed with the modem, but left alone
  kXmmRpc = 10,
};

struct ModemPort {
  std::string name;  ///< as the kernel names it: "ttyACM0", "cdc-wdm0", "wwan0"
  ModemPortType type = ModemPortType::kUnknown;
  bool operator==(const ModemPort&) const = default;
};

/// What ModemManager says of one of its modems.
struct ModemFacts {
  std::vector<ModemPort> ports;
  std::string primaryPort;  ///< empty when not said
  std::string device;       ///< the modem's physical device in sysfs; empty when not said
  bool operator==(const ModemFacts&) const = default;
};

/// How ModemManager uses one port.
struct ModemPortUse {
  ModemPortType type = ModemPortType::kUnknown;
  bool primary = false;  ///< the modem's primary port
  std::string device;    ///< the modem's physical device, as ModemManager names it
};

/// The modems ModemManager has told of, by object path.
class ModemPortTable {
 public:
  /// Adds the modem at `path`, or replaces what was known of it.
  void Put(const std::string& path, ModemFacts facts);
  /// The modem at `path`, or nullptr when none is known there.
  ModemFacts* Find(const std::string& path);
  void Remove(const std::string& path);
  void Clear();
  bool Empty() const { return modems_.empty(); }

  /// How a modem uses port `name` (the kernel's name, matched exactly), or nullopt when no
  /// known modem lists it. A port named only as a modem's primary port counts, of unknown
  /// type.
  std::optional<ModemPortUse> UseOf(const std::string& name) const;

 private:
  std::map<std::string, ModemFacts> modems_;
};

/// The table the tooltips read: filled from ModemManager's answers on the GUI thread, read
/// there too; empty while ModemManager has said nothing.
ModemPortTable& ModemPorts();

}  // namespace plovik
