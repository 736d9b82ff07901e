#include "facts/unlisted_ttys.h"

#include <unistd.h>

#include <map>
#include <optional>

#include "facts/sysfs_attributes.h"
#include "os/paths.h"
#include "ports/port_list.h"
#include "ports/port_sort.h"
#include "ports/probe_memory.h"
#include "ports/serial_port.h"
#include "ports/tty_class_entries.h"

namespace plovik {
namespace {

// A UART slot where the kernel found no chip reports type 0 (PORT_UNKNOWN).
constexpr const char* kUnknownUartType = "0";

/// Why `name`, whose class entry has a bound driver and whose node exists, is not listed;
/// nullopt when it is (or would be) listed. Decided without opening the node: the access test,
/// the UART's type attribute (0 is a slot where the kernel found no chip), and the answer of
/// the last terminal probe that qualification made.
std::optional<Unlisted> WhyUnlisted(const std::string& name, const PortRoots& roots) {
  const bool uart = HasTypeAttribute(name, roots);
  const bool readWrite = ::access((roots.dev + name).c_str(), R_OK | W_OK) == 0;
  const std::optional<PortVerdict> probed = uart ? LastProbeVerdict(name, roots) : std::nullopt;
  if (readWrite && probed == PortVerdict::kPort) return std::nullopt;
  // An empty UART slot needs no permission advice: nothing would answer anyway.
  if (uart && ReadAttribute(roots.ttyClass + name + "/type") == kUnknownUartType)
    return Unlisted::kNoHardware;
  if (!readWrite) return Unlisted::kNoPermission;
  if (probed == PortVerdict::kNoAnswer) return Unlisted::kNoHardware;
  return std::nullopt;
}

}  // namespace

std::vector<UnlistedTty> FindUnlistedTtys(const PortRoots& roots) {
  PortNameList order;
  std::map<std::string, UnlistedTty> unlisted;
  for (const std::string& name : ListTtyClassEntries(roots.ttyClass).names) {
    if (!IsBareName(name)) continue;
    if (!IsDirectory(roots.ttyClass + name + "/device/driver")) continue;
    struct stat node = {};
    if (::stat((roots.dev + name).c_str(), &node) != 0) continue;
    if (const std::optional<Unlisted> why = WhyUnlisted(name, roots)) {
      order.Append(name);
      unlisted.emplace(name, UnlistedTty{name, *why, node});
    }
  }
  SortPortNames(order);
  std::vector<UnlistedTty> ttys;
  for (const std::string& name : order.Names()) ttys.push_back(std::move(unlisted.at(name)));
  return ttys;
}

}  // namespace plovik
