#include "ports/port_sort.h"

#include <cstring>
#include <string>
#include <string_view>

namespace plovik {
namespace {

constexpr std::string_view kUartStem = "ttyS";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A name as it reads once lengthened to `length`: '0's inserted at the start of its trailing
/// digit run (after its last non-digit; at the front of an all-digit name). The name itself is
/// never copied or changed.
class Lengthened {
 public:
  Lengthened(std::string_view name, std::size_t length)
      : name_(name), zeros_(length - name.size()), at_(name.size()) {
    while (at_ > 0 && IsDigit(name_[at_ - 1])) --at_;
  }
  /// Where the zeros go; before it the name reads as it is.
  std::size_t InsertAt() const { return at_; }
  unsigned char operator[](std::size_t i) const {
    if (i < at_) return static_cast<unsigned char>(name_[i]);
    if (i < at_ + zeros_) return '0';
    return static_cast<unsigned char>(name_[i - zeros_]);
  }

 private:
  std::string_view name_;
  std::size_t zeros_;
  std::size_t at_;
};

/// The lengthened `a` is greater than the lengthened `b`, bytes taken as unsigned values (as
/// memcmp takes them), so digits < uppercase < lowercase < 0x80 and up.
bool GreaterOnceLengthened(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) return std::memcmp(a.data(), b.data(), a.size()) > 0;
  // Only the shorter name is lengthened; up to its insertion point both read as they are.
  const bool aShorter = a.size() < b.size();
  const std::string_view shorter = aShorter ? a : b;
  const std::string_view longer = aShorter ? b : a;
  const Lengthened padded(shorter, longer.size());
  const std::size_t head = padded.InsertAt();
  int order = std::memcmp(shorter.data(), longer.data(), head);  // shorter vs longer
  for (std::size_t i = head; order == 0 && i < longer.size(); ++i) {
    order = padded[i] - static_cast<unsigned char>(longer[i]);
  }
  return aShorter ? order > 0 : order < 0;
}

/// 1-based position of the first "ttyS" in `name`, 0 when there is none. Lengthening leaves
/// it where it is: the zeros go after the last non-digit, and the 'S' ending "ttyS" is one, so
/// they can neither move an occurrence nor complete a new one.
std::size_t GroupPosition(std::string_view name) {
  // A plain scan: names are short, and most hold many 't's that would each cost a library
  // search call.
  for (std::size_t i = 0; i + kUartStem.size() <= name.size(); ++i) {
    if (name[i] == 't' && name[i + 1] == 't' && name[i + 2] == 'y' && name[i + 3] == 'S') {
      return i + 1;
    }
  }
  return 0;
}

}  // namespace

bool ComparePortNames(const std::string& a, const std::string& b) {
  const bool aFirst = a.starts_with(kUartStem);
  const bool bFirst = b.starts_with(kUartStem);
  if (!aFirst && bFirst) return true;  // pa != 1, pb == 1
  if (aFirst != bFirst) return false;  // pa == 1, pb != 1
  // Equal positions decide by bytes; two names without a leading "ttyS" whose positions
  // differ (0 and 2, say) never change places. The bytes are compared first because that
  // alone settles most pairs.
  return GreaterOnceLengthened(a, b) && (aFirst || GroupPosition(a) == GroupPosition(b));
}

void SortPortNames(PortNameList& list) {
  // Every pair changes places at most once (ComparePortNames never answers true both ways
  // round), so the passes end even for names that are not totally ordered.
  bool exchanged = true;
  while (list.Count() > 1 && exchanged) {
    exchanged = false;
    const int32_t count = list.Count();
    for (int32_t i = 0; i + 1 < count; ++i) {
      // The entries as they stand now, after any exchange earlier in this pass. Reading them
      // in place is as good as copying them: the comparison neither changes nor keeps them,
      // and the exchange comes after it.
      const std::string& a = list[i];
      const std::string& b = list[i + 1];
      if (ComparePortNames(a, b)) {
        list.Exchange(i, i + 1);
        exchanged = true;
      }
    }
  }
}

}  // namespace plovik
