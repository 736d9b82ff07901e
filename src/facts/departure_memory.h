#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "facts/port_identity.h"
#include "os/clock.h"
#include "ports/port_paths.h"

namespace plovik {

/// A port that left.
struct Departure {
  PortIdentity identity;          ///< as read while it was listed (only the name if never)
  int64_t leftAt = 0;             ///< millisecond clock when its departure was applied
  std::optional<int64_t> stayMs;  ///< how long it was listed, when that was brief
  bool neverListed = false;       ///< it was gone before its arrival was applied
};

/// What the listed ports are, and which ports left lately: GUI thread only, kept by the
/// event application and read by the tooltip. Times are readings of the millisecond clock,
/// passed in so that tests control them. Bounded: kDepartureMemorySize departures, none
/// older than kDepartureMemoryMs.
class TDepartureMemory {
 public:
  /// `identity` was listed at `now` by an arrival.
  void Arrived(PortIdentity identity, int64_t now);
  /// The listed ports are exactly `identities` now (after a scan of the class directory);
  /// a port that stays listed keeps its arrival time.
  void Relisted(std::vector<PortIdentity> identities);
  /// The listed port `name` left at `now`; a port whose arrival came less than
  /// kBriefStayMs before it came and went.
  void Departed(const std::string& name, int64_t now);
  /// The port `name` left before its arrival was applied, so it was never listed.
  void VanishedUnlisted(const std::string& name, int64_t now);

  /// The departures of the last kDepartureMemoryMs before `now`, newest first; older ones
  /// are forgotten.
  std::vector<Departure> Recent(int64_t now);

 private:
  struct ListedPort {
    PortIdentity identity;
    std::optional<int64_t> arrivedAt;
  };
  void Add(Departure departure);

  std::vector<ListedPort> listed_;
  std::deque<Departure> departures_;  ///< oldest first
};

/// The program's one memory of departures.
extern TDepartureMemory Departures;

/// Reads the identity of `name`, just listed by an arrival, under `roots`.
void RememberArrival(const std::string& name, ClockFn clock = MilliClock,
                     const PortRoots& roots = {});
/// Reads the identities of every port in `PortList` (after a scan) under `roots`.
void RememberListedPorts(const PortRoots& roots = {});
/// The listed port `name` departed.
void RememberDeparture(const std::string& name, ClockFn clock = MilliClock);
/// An arrival of `name` found no usable port: when its node is gone too, the port came and
/// went before it could be listed; otherwise (a node not yet usable) nothing is remembered.
void RememberFailedArrival(const std::string& name, ClockFn clock = MilliClock,
                           const PortRoots& roots = {});

}  // namespace plovik
