#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plovik {

/// An ordered list of bare TTY names ("ttyUSB0", never "/dev/ttyUSB0").
/// Appending refuses no duplicate and the list never re-sorts itself.
class PortNameList {
 public:
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  /// The entry at `index`; `index` must lie in 0 .. Count() - 1.
  const std::string& operator[](int32_t index) const { return names_.at(Slot(index)); }

  /// Index of the first entry equal to `name` byte for byte, or -1. Device names are
  /// case-sensitive: "ttys0" (a legacy pseudo-terminal) is not "ttyS0".
  int32_t IndexOf(std::string_view name) const;
  void Append(std::string name) { names_.push_back(std::move(name)); }
  void Delete(int32_t index);
  void Exchange(int32_t a, int32_t b);
  void Clear() { names_.clear(); }

  const std::vector<std::string>& Names() const { return names_; }

 private:
  static std::size_t Slot(int32_t index) { return static_cast<std::size_t>(index); }
  std::vector<std::string> names_;
};

/// The program's one port list. Empty optional until the window's first activation
/// creates it; every operation that would use it does nothing before then.
extern std::optional<PortNameList> PortList;

}  // namespace plovik
