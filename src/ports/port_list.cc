/*
 * Holds the optional global PortList. IndexOf searches linearly and gives the first match's
 * position or -1; Delete throws out_of_range outside 0 to Count()-1.
 */
#include "ports/port_list.h"

#include <stdexcept>
#include <utility>

namespace plovik {

std::optional<PortNameList> PortList;

int32_t PortNameList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

void PortNameList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("PortNameList::Delete");
  names_.erase(names_.begin() + index);
}

void PortNameList::Exchange(int32_t a, int32_t b) {
  std::swap(names_.at(Slot(a)), names_.at(Slot(b)));
}

}  // namespace plovik
