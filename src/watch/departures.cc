/*
 * Remembers which ports are listed and when each arrived, and keeps a short, time-limited record
 * of ports that left, which it turns into text lines. Arrivals and relistings store each listed
 * port's identity and arrival time; a departure moves the stored identity into the departure
 * queue, with its stay when that was brief. The Remember functions read identities and the clock
 * and feed the one shared memory, Departures. DescribeRecentDepartures first drops departures
 * older than kDepartureMemoryMs, then renders the rest newest first, each with a reason judged
 * from its identity.
 */
#include "watch/departures.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "ports/departure_cause.h"
#include "ports/departure_texts.h"
#include "ports/port_list.h"
#include "ports/port_texts.h"
#include "ports/usb_device_names.h"
#include "watch/watch_constants.h"

namespace plovik {

TDepartureMemory Departures;

void TDepartureMemory::Arrived(PortIdentity identity, int64_t now) {
  // Dropping any earlier record of the same name keeps one record per name, so a repeated arrival
  // resets the arrival time.
  std::erase_if(listed_, [&](const ListedPort& p) { return p.identity.name == identity.name; });
  listed_.push_back(ListedPort{std::move(identity), now});
}

void TDepartureMemory::Relisted(std::vector<PortIdentity> identities) {
  std::vector<ListedPort> listed;
  for (PortIdentity& identity : identities) {
    std::optional<int64_t> arrivedAt;
    for (const ListedPort& before : listed_) {
      // A name with no earlier record gets no arrival time, so its later departure shows no stay.
      if (before.identity.name == identity.name) arrivedAt = before.arrivedAt;
    }
    listed.push_back(ListedPort{std::move(identity), arrivedAt});
  }
  // Names missing from `identities` are forgotten here without being recorded as departures.
  listed_ = std::move(listed);
}

void TDepartureMemory::Departed(const std::string& name, int64_t now) {
  Departure departure;
  departure.identity.name = name;
  departure.leftAt = now;
  // A name that is not listed still departs, but with only its bare name and no stay.
  const auto known = std::find_if(listed_.begin(), listed_.end(),
                                  [&](const ListedPort& p) { return p.identity.name == name; });
  if (known != listed_.end()) {
    departure.identity = std::move(known->identity);
    // For example, a port that arrived at 5000 and left at 5400 gets stayMs 400, but only when 400
    // is under kBriefStayMs.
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
  // Drops from the front, so the newest kDepartureMemorySize departures are kept.
  departures_.push_back(std::move(departure));
  while (departures_.size() > kDepartureMemorySize) departures_.pop_front();
}

std::vector<Departure> TDepartureMemory::Recent(int64_t now) {
  // Departures are stored in leaving order, so the expired ones sit at the front and the loop
  // stops at the first recent one.
  while (!departures_.empty() && now - departures_.front().leftAt > kDepartureMemoryMs) {
    departures_.pop_front();
  }
  // Reversed, so the newest departure comes first.
  return {departures_.rbegin(), departures_.rend()};
}

void RememberArrival(const std::string& name, ClockFn clock, const PortRoots& roots) {
  Departures.Arrived(ReadPortIdentity(name, roots), clock());
}

void RememberListedPorts(const PortRoots& roots) {
  // Without a list, the memory stays exactly as it was.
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
  struct stat node {};
  // A node still there is waiting for udev's permissions, or is no port at all.
  if (::lstat((roots.dev + name).c_str(), &node) == 0) return;
  Departures.VanishedUnlisted(name, clock());
}

namespace {

std::string AgeText(int64_t ms) {
  constexpr int64_t kSecond = 1000;
  constexpr int64_t kMinute = 60 * kSecond;
  // Under two minutes in seconds, so "1 min" never stands for 119 s.
  constexpr int64_t kSecondsUpTo = 2 * kMinute;
  if (ms < kSecond) return kAgeJustNow;
  // For example, 119500 ms gives 119 seconds, and 125000 ms gives 2 minutes, truncated.
  if (ms < kSecondsUpTo) return FillText(kAgeSeconds, {{"{n}", std::to_string(ms / kSecond)}});
  return FillText(kAgeMinutes, {{"{n}", std::to_string(ms / kMinute)}});
}

/// "0.4 s": a short stay in tenths of a second.
std::string StayText(int64_t ms) {
  // For example, 1450 ms gives "1.4 s": the tenths are truncated, not rounded.
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

/// "ttyUSB0 (USB Serial, 1a86:7523)": the product's name as the row tooltip gives it, and
/// the ids; the bare name when nothing more is known.
std::string PortText(const PortIdentity& identity, HardwareNameLookup lookup) {
  UsbDeviceNames names(identity.product, std::nullopt, identity.vendorId, identity.productId,
                       lookup);
  std::string facts = names.ProductNameOrString().value_or("");
  // The ids are added only when both are known.
  if (identity.vendorId && identity.productId) {
    if (!facts.empty()) facts += kFieldJoin;
    facts += *identity.vendorId + ":" + *identity.productId;
  }
  return facts.empty() ? identity.name : identity.name + " (" + facts + ")";
}

}  // namespace

std::vector<std::string> DescribeDepartures(const std::vector<Departure>& recent, int64_t now,
                                            const UsbRoots& roots, HardwareNameLookup lookup) {
  std::vector<std::string> lines;
  for (const Departure& d : recent) {
    const std::string port = PortText(d.identity, lookup);
    const std::string age = AgeText(now - d.leftAt);
    if (d.neverListed) {
      lines.push_back(FillText(kPortNeverListed, {{"{port}", port}, {"{age}", age}}));
      continue;
    }
    std::string line =
        d.stayMs ? FillText(kPortCameAndWent,
                            {{"{port}", port}, {"{age}", age}, {"{stay}", StayText(*d.stayMs)}})
                 : FillText(kPortLeft, {{"{port}", port}, {"{age}", age}});
    // A departure younger than kTeardownMs is judged as one whose teardown may still be underway.
    const Teardown teardown =
        now - d.leftAt < kTeardownMs ? Teardown::kMayBeUnderway : Teardown::kOver;
    const std::string reason = JudgeDeparture(d.identity, teardown, roots);
    // An empty reason leaves the line as it is.
    if (!reason.empty()) line += kReasonJoin + reason;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> DescribeRecentDepartures(ClockFn clock, const UsbRoots& roots,
                                                  HardwareNameLookup lookup) {
  // A single clock reading serves both expiry and the ages, so the two agree.
  const int64_t now = clock();
  return DescribeDepartures(Departures.Recent(now), now, roots, lookup);
}

}  // namespace plovik
