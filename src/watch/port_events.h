#pragma once

#include <string>

namespace plovik {

/// What the event application tells the rest of the program about the entries it applies.
/// The event application edits `PortList`, sets the title notice and raises the sound
/// requests itself; whoever keeps the view and the memory of ports implements this. Called
/// on the GUI thread, in the order the entries were queued.
class PortEvents {
 public:
  virtual ~PortEvents() = default;

  /// `name` qualified and has just been appended to `PortList`.
  virtual void PortArrived(const std::string& name) = 0;
  /// The listed port `name` departed and has just been deleted from `PortList`.
  virtual void PortLeft(const std::string& name) = 0;
  /// The creation of `name` was applied but found no usable port: its node is gone again
  /// (it came and went before it could be listed) or is not usable yet.
  virtual void ArrivalFoundNoPort(const std::string& name) = 0;
  /// The kernel dropped events, so `PortList` may be wrong either way and must be rebuilt
  /// from the system now.
  virtual void RescanNeeded() = 0;
  /// One entry has been applied, whatever it did: the list may have changed.
  virtual void EntryApplied() = 0;
};

}  // namespace plovik
