/*
 * Words a port's former names as tooltip lines. Each name comes with the local clock time it left,
 * or with a hedged wording when that time is unknown. One clause follows for each process still
 * holding or locking the old node.
 */
#include "words/former_names.h"

#include "words/port_texts.h"

namespace plovik {

std::string ClockTimeText(std::time_t when) {
  struct tm local = {};
  // A time that cannot be converted yields an empty string. So does a result too long for the
  // 16-byte buffer, since strftime then returns 0.
  if (::localtime_r(&when, &local) == nullptr) return {};
  char text[16];
  const std::size_t length = std::strftime(text, sizeof text, kClockTimeFormat, &local);
  return std::string(text, length);
}

std::optional<std::string> LeftAtClockTime(const FormerName& former, int64_t now,
                                           std::time_t wallNow) {
  if (!former.leftAt) return std::nullopt;
  // Integer division truncates the age to whole seconds: a name that left 90500 ms before `now` is
  // shown at `wallNow` less 90 s.
  return ClockTimeText(wallNow - static_cast<std::time_t>((now - *former.leftAt) / 1000));
}

std::vector<std::string> DescribeFormerNames(const std::vector<FormerName>& names, int64_t now,
                                             std::time_t wallNow, ProcessTable& processes) {
  std::vector<std::string> lines;
  for (const FormerName& former : names) {
    std::string line;
    if (const std::optional<std::string> left = LeftAtClockTime(former, now, wallNow)) {
      line = FillText(kWasNamedUntil, {{"{old}", former.name}, {"{time}", *left}});
    } else {
      line = FillText(kMayHaveBeenNamed, {{"{old}", former.name}});
    }
    for (const PortHolding& holder : former.holders) {
      // A pid the table cannot name is shown as kUnnamedProcess.
      const std::string command = processes.Name(holder.pid).value_or(kUnnamedProcess);
      line += kFormerNameJoin;
      line += FillText(
          holder.open ? kStillHolds : kStillLocks,
          {{"{command}", command}, {"{pid}", std::to_string(holder.pid)}, {"{old}", former.name}});
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace plovik
