#include "words/port_holders.h"

#include <algorithm>

#include "facts/port_holding.h"
#include "words/port_texts.h"

namespace plovik {

std::vector<std::string> DescribeHolders(const std::string& name,
                                         const std::vector<std::string>& links,
                                         const FactContext& context, ProcessTable& processes) {
  const PortHoldings found = FindHolders(name, links, context, processes);
  const std::vector<PortHolding>& holders = found.holders;
  std::vector<std::string> lines;
  for (const PortHolding& holder : holders) {
    const std::string command = processes.Name(holder.pid).value_or(kUnnamedProcess);
    const char* text = holder.open && holder.locked ? kOpenAndLockedBy
                       : holder.open                ? kOpenIn
                                                    : kLockedBy;
    lines.push_back(
        FillText(text, {{"{command}", command}, {"{pid}", std::to_string(holder.pid)}}));
  }
  // A lock on an open file description has no process of its own; when no process is seen
  // locking the port, the lock is still worth a word.
  const bool lockNamed = std::any_of(holders.begin(), holders.end(),
                                     [](const PortHolding& holder) { return holder.locked; });
  if (found.unnamedLock && !lockNamed) lines.emplace_back(kLockedByUnnamed);
  return lines;
}

}  // namespace plovik
