#pragma once

#include <string>

#include "os/clock.h"
#include "ports/port_paths.h"
#include "watch/port_events.h"

namespace plovik {

/// The view's side of the event application (GUI thread only): an arrival asks for the end
/// of the list, every applied entry for a redraw, a lost-event notice rebuilds the list as
/// "scan ports" does; and the departure memory learns each port that arrives or leaves, and
/// each arrival whose node was gone before it could be listed. Identities and nodes are read
/// under `roots`, times from `clock`.
class TListEvents : public PortEvents {
 public:
  explicit TListEvents(PortRoots roots = PortRoots{}, ClockFn clock = MilliClock);

  void PortArrived(const std::string& name) override;
  void PortLeft(const std::string& name) override;
  void ArrivalFoundNoPort(const std::string& name) override;
  void RescanNeeded() override;
  void EntryApplied() override;

 private:
  PortRoots roots_;
  ClockFn clock_;
};

}  // namespace plovik
