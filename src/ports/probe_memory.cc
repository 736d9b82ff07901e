#include "ports/probe_memory.h"

#include <algorithm>
#include <map>

namespace plovik {
namespace {

/// Node path -> answer of its last probe. GUI thread only; never shared with a worker.
std::map<std::string, PortVerdict> ProbeAnswers;

}  // namespace

std::optional<PortVerdict> LastProbeVerdict(const std::string& name, const PortRoots& roots) {
  const auto found = ProbeAnswers.find(roots.dev + name);
  if (found == ProbeAnswers.end()) return std::nullopt;
  return found->second;
}

void RememberProbe(const std::string& node, PortVerdict verdict) { ProbeAnswers[node] = verdict; }

void ForgetProbe(const std::string& node) { ProbeAnswers.erase(node); }

void KeepProbesOf(const std::vector<std::string>& names, const PortRoots& roots) {
  // The map is ordered, so the nodes under one device directory stand together.
  auto at = ProbeAnswers.lower_bound(roots.dev);
  while (at != ProbeAnswers.end() && at->first.starts_with(roots.dev)) {
    const std::string_view name = std::string_view(at->first).substr(roots.dev.size());
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      at = ProbeAnswers.erase(at);
    } else {
      ++at;
    }
  }
}

}  // namespace plovik
