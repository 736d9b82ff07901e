/*
 * Passes each port event from the watcher either to the departure memory, with the clock and roots
 * kept at construction, or to the view state that the next render reads.
 */
#include "view/list_events.h"

#include <utility>

#include "facts/departure_memory.h"
#include "view/navigation.h"
#include "view/view_state.h"

namespace plovik {

TListEvents::TListEvents(PortRoots roots, ClockFn clock)
    : roots_(std::move(roots)), clock_(clock) {}

void TListEvents::PortArrived(const std::string& name) {
  RememberArrival(name, clock_, roots_);
  // This is only a request; the render clamps it to the last page.
  TopIndex = kScrollToEnd;
}

void TListEvents::PortLeft(const std::string& name) { RememberDeparture(name, clock_); }

void TListEvents::ArrivalFoundNoPort(const std::string& name) {
  RememberFailedArrival(name, clock_, roots_);
}

void TListEvents::RescanNeeded() { HandleScanPorts(roots_); }

void TListEvents::EntryApplied() { RefreshPending = true; }

}  // namespace plovik
