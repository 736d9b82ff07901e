#include "ports/port_sort.h"

#include <cstring>
#include <string>

#include "ports/port_scan.h"

namespace plovik {
namespace {

/// `name` lengthened to `length` by inserting '0's at the start of its trailing digit run
/// (after its last non-digit; at the front of an all-digit name).
std::string Lengthened(const std::string& name, std::size_t length) {
  std::string copy = name;
  if (copy.size() < length) {
    const std::size_t lastNonDigit = copy.find_last_not_of("0123456789");
    const std::size_t at = lastNonDigit == std::string::npos ? 0 : lastNonDigit + 1;
    copy.insert(at, length - copy.size(), '0');
  }
  return copy;
}

/// 1-based position of the first "ttyS" in `name`, 0 when there is none.
std::size_t GroupPosition(const std::string& name) {
  const std::size_t at = name.find("ttyS");
  return at == std::string::npos ? 0 : at + 1;
}

}  // namespace

bool ComparePortNames(const std::string& a, const std::string& b) {
  const std::size_t length = a.size() > b.size() ? a.size() : b.size();
  const std::string la = Lengthened(a, length);
  const std::string lb = Lengthened(b, length);

  // The zeros go after the last non-digit, so they never move or split a "ttyS".
  const std::size_t pa = GroupPosition(la);
  const std::size_t pb = GroupPosition(lb);

  if (pa != 1 && pb == 1) return true;
  // memcmp compares bytes as unsigned values: digits < uppercase < lowercase < 0x80 and up.
  return pa == pb && std::memcmp(la.data(), lb.data(), length) > 0;
}

void SortPortNames(PortNameList& list) {
  // Every pair changes places at most once (ComparePortNames never answers true both ways
  // round), so the passes end even for names that are not totally ordered.
  bool exchanged = true;
  while (list.Count() > 1 && exchanged) {
    exchanged = false;
    const int32_t count = list.Count();
    for (int32_t i = 0; i + 1 < count; ++i) {
      // Copies of the entries as they stand now, after any exchange earlier in this pass.
      const std::string a = list[i];
      const std::string b = list[i + 1];
      if (ComparePortNames(a, b)) {
        list.Exchange(i, i + 1);
        exchanged = true;
      }
    }
  }
}

}  // namespace plovik
