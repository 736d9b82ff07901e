/*
 * Builds the ModemManager tooltip line for a port from the table's entry. It is a fixed sentence,
 * then a parenthesised list of the port type's word and "primary", each given only where known.
 */
#include "words/modem_use.h"

#include <vector>

#include "words/modem_texts.h"

namespace plovik {
namespace {

/// What a port of `type` is for, or nullptr where ModemManager does not say.
const char* PortTypeWord(ModemPortType type) {
  // kUnknown and kIgnored fall through to nullptr, so no type word is added for them.
  switch (type) {
    case ModemPortType::kAt:
      return kModemPortAt;
    case ModemPortType::kQcdm:
      return kModemPortQcdm;
    case ModemPortType::kGps:
      return kModemPortGps;
    case ModemPortType::kQmi:
      return kModemPortQmi;
    case ModemPortType::kMbim:
      return kModemPortMbim;
    case ModemPortType::kNet:
      return kModemPortNet;
    case ModemPortType::kAudio:
      return kModemPortAudio;
    case ModemPortType::kXmmRpc:
      return kModemPortXmmRpc;
    case ModemPortType::kUnknown:
    case ModemPortType::kIgnored:
      break;
  }
  return nullptr;  // unknown, or a type newer than this list
}

}  // namespace

std::optional<std::string> DescribeModemUse(const std::string& name, const ModemPortTable& table) {
  const std::optional<ModemPortUse> use = table.UseOf(name);
  // A port its modem lists as ignored gets no line at all, even when it is primary.
  if (!use || use->type == ModemPortType::kIgnored) return std::nullopt;
  std::vector<const char*> details;
  if (const char* word = PortTypeWord(use->type)) details.push_back(word);
  if (use->primary) details.push_back(kModemPrimaryPort);
  std::string line = kUsedByModemManager;
  // An AT primary port gives "used by ModemManager as a modem port (AT, primary)". An unknown type
  // that is not primary gives the bare sentence, with no parentheses.
  for (std::size_t i = 0; i < details.size(); ++i) {
    line += i == 0 ? kModemDetailsOpen : kModemDetailsJoin;
    line += details[i];
  }
  if (!details.empty()) line += kModemDetailsClose;
  return line;
}

}  // namespace plovik
