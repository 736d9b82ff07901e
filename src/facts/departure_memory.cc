/*
 * Keeps two lists: the listed ports with their arrival times, and a deque of departures, oldest
 * first. Arrived and Relisted maintain the listed ports. Departed moves a listed port's identity
 * into a Departure, while VanishedUnlisted records a name alone. Both pass through Add, which
 * trims the deque to kDepartureMemorySize. Recent also drops entries older than
 * kDepartureMemoryMs. The free Remember functions read identities under the given roots and take
 * their times from the clock passed in.
 */
#include "facts/departure_memory.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "facts/fact_constants.h"
#include "ports/port_list.h"

namespace plovik {

TDepartureMemory Departures;

void TDepartureMemory::Arrived(PortIdentity identity, int64_t now) {
  // Dropping any earlier entry of the same name keeps one entry per name, so a re-arrival restarts
  // its stay.
  std::erase_if(listed_, [&](const ListedPort& p) { return p.identity.name == identity.name; });
  listed_.push_back(ListedPort{std::move(identity), now});
}

void TDepartureMemory::Relisted(std::vector<PortIdentity> identities) {
  std::vector<ListedPort> listed;
  for (PortIdentity& identity : identities) {
    // A port known only from a scan gets no arrival time, so its departure never counts as brief.
    std::optional<int64_t> arrivedAt;
    for (const ListedPort& before : listed_) {
      if (before.identity.name == identity.name) arrivedAt = before.arrivedAt;
    }
    listed.push_back(ListedPort{std::move(identity), arrivedAt});
  }
  listed_ = std::move(listed);
}

void TDepartureMemory::Departed(const std::string& name, int64_t now) {
  Departure departure;
  departure.identity.name = name;
  departure.leftAt = now;
  const auto known = std::find_if(listed_.begin(), listed_.end(),
                                  [&](const ListedPort& p) { return p.identity.name == name; });
  // A name that is not listed is still recorded, with only its name.
  if (known != listed_.end()) {
    departure.identity = std::move(known->identity);
    // For example, an arrival at 1000 and a departure at 1300 give stayMs 300, but only when 300
    // is below kBriefStayMs.
    if (known->arrivedAt && now - *known->arrivedAt < kBriefStayMs) {
      departure.stayMs = now - *known->arrivedAt;
    }
    listed_.erase(known);
  }
  Add(std::move(departure));
}

void TDepartureMemory::VanishedUnlisted(const std::string& name, int64_t now) {
  Departure departure;
  departure.identity.name = name;
  departure.leftAt = now;
  departure.neverListed = true;
  Add(std::move(departure));
}

void TDepartureMemory::Add(Departure departure) {
  departures_.push_back(std::move(departure));
  while (departures_.size() > kDepartureMemorySize) departures_.pop_front();
}

std::vector<Departure> TDepartureMemory::Recent(int64_t now) {
  // The deque is oldest first, so trimming stops at the first entry young enough. An entry exactly
  // kDepartureMemoryMs old is kept.
  while (!departures_.empty() && now - departures_.front().leftAt > kDepartureMemoryMs) {
    departures_.pop_front();
  }
  // The reverse iterators give newest first.
  return {departures_.rbegin(), departures_.rend()};
}

void RememberArrival(const std::string& name, ClockFn clock, const PortRoots& roots) {
  Departures.Arrived(ReadPortIdentity(name, roots), clock());
}

void RememberListedPorts(const PortRoots& roots) {
  // Without a PortList, the listed ports stay as they were.
  if (!PortList) return;
  std::vector<PortIdentity> identities;
  for (const std::string& name : PortList->Names()) {
    identities.push_back(ReadPortIdentity(name, roots));
  }
  Departures.Relisted(std::move(identities));
}

void RememberDeparture(const std::string& name, ClockFn clock) {
  Departures.Departed(name, clock());
}

void RememberFailedArrival(const std::string& name, ClockFn clock, const PortRoots& roots) {
  struct stat node = {};
  // A node still there is waiting for udev's permissions, or is no port at all.
  if (::lstat((roots.dev + name).c_str(), &node) == 0) return;
  Departures.VanishedUnlisted(name, clock());
}

}  // namespace plovik
