/*
 * Turns remembered departures into tooltip lines: each port's text and age, then either the
 * never-listed wording or the left / came-and-went wording, with a cause judged by JudgeDeparture
 * and worded by DepartureReasonText. DescribeRecentDepartures reads the clock once and passes that
 * one reading both to Departures.Recent and to DescribeDepartures, so the departures chosen and
 * the ages shown agree.
 */
#include "words/departure_lines.h"

#include "facts/fact_constants.h"
#include "words/departure_texts.h"
#include "words/port_texts.h"
#include "words/usb_device_names.h"

namespace plovik {

namespace {

// Whole seconds and minutes are truncated: 119999 ms gives "119 s ago" and 120000 ms gives "2 min
// ago". Anything under 1000 ms, negative included, gives "just now".
std::string AgeText(int64_t ms) {
  constexpr int64_t kSecond = 1000;
  constexpr int64_t kMinute = 60 * kSecond;
  // Under two minutes in seconds, so "1 min" never stands for 119 s.
  constexpr int64_t kSecondsUpTo = 2 * kMinute;
  if (ms < kSecond) return kAgeJustNow;
  if (ms < kSecondsUpTo) return FillText(kAgeSeconds, {{"{n}", std::to_string(ms / kSecond)}});
  return FillText(kAgeMinutes, {{"{n}", std::to_string(ms / kMinute)}});
}

/// "0.4 s": a short stay in tenths of a second.
std::string StayText(int64_t ms) {
  // Tenths are truncated, not rounded: 1450 ms gives "1.4 s" and 999 ms gives "0.9 s".
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

/// "ttyUSB0 (USB Serial, 1a86:7523)": the product and IDs as every tooltip line gives them;
/// the bare name when nothing more is known.
std::string PortText(const PortIdentity& identity, HardwareNameLookup lookup) {
  const std::string facts = UsbDeviceNames(identity.usb, lookup).ProductAndIds();
  // An empty product-and-IDs text leaves the bare name, with no empty parentheses.
  return facts.empty() ? identity.name : identity.name + " (" + facts + ")";
}

}  // namespace

std::string DepartureReasonText(const DepartureReason& reason) {
  const std::string_view location = reason.location;
  switch (reason.cause) {
    case DepartureCause::kUnknown:
      return {};
    case DepartureCause::kUnplugged:
      return kUnplugged;
    case DepartureCause::kTakenByBrltty:
      // A missing brltty pid is shown as 0.
      return FillText(kTakenByBrltty, {{"{pid}", std::to_string(reason.brltty.value_or(0))},
                                       {"{advice}", kBrlttyAdvice}});
    case DepartureCause::kTakenByProgram:
      return FillText(kTakenByProgram, {{"{location}", location}});
    case DepartureCause::kLetGo:
      return FillText(kLetGo, {{"{location}", location}});
    case DepartureCause::kRebound:
      return FillText(kRebound,
                      {{"{location}", location}, {"{driver}", reason.driver.value_or("")}});
    case DepartureCause::kInterfaceGone:
      return FillText(kInterfaceGone, {{"{location}", location}});
  }
  // Reached only by a cause value outside the listed enumerators, which gets no words, as kUnknown
  // does.
  return {};
}

std::vector<std::string> DescribeDepartures(const std::vector<Departure>& recent, int64_t now,
                                            const FactContext& context, ProcessTable& processes) {
  std::vector<std::string> lines;
  for (const Departure& d : recent) {
    const std::string port = PortText(d.identity, context.lookup);
    const std::string age = AgeText(now - d.leftAt);
    // A port gone before it could be listed gets no cause, so JudgeDeparture is never asked about
    // it.
    if (d.neverListed) {
      lines.push_back(FillText(kPortNeverListed, {{"{port}", port}, {"{age}", age}}));
      continue;
    }
    std::string line =
        d.stayMs ? FillText(kPortCameAndWent,
                            {{"{port}", port}, {"{age}", age}, {"{stay}", StayText(*d.stayMs)}})
                 : FillText(kPortLeft, {{"{port}", port}, {"{age}", age}});
    // Within kTeardownMs of leaving, the judge is told the teardown may still be underway.
    const Teardown teardown =
        now - d.leftAt < kTeardownMs ? Teardown::kMayBeUnderway : Teardown::kOver;
    const std::string reason =
        DepartureReasonText(JudgeDeparture(d.identity, teardown, context, processes));
    // An empty reason, as for an unknown cause, leaves the line without the join.
    if (!reason.empty()) line += kReasonJoin + reason;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> DescribeRecentDepartures(const FactContext& context,
                                                  ProcessTable& processes) {
  const int64_t now = context.clock();
  return DescribeDepartures(Departures.Recent(now), now, context, processes);
}

}  // namespace plovik
