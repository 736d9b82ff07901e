#pragma once

#include <string>

#include "ports/port_list.h"

namespace plovik {

/// True when `a`, standing directly before `b`, must change places with it.
bool ComparePortNames(const std::string& a, const std::string& b);

/// Puts `list` into the ports' natural order with an exchange sort made in place: passes of
/// neighbour comparisons through `ComparePortNames`, each pass over the entry count read at
/// its start, until a pass exchanges nothing. The stored names are never altered. Lists of
/// fewer than two entries are left without a pass.
void SortPortNames(PortNameList& list);

}  // namespace plovik
