#include "watch/event_application.h"

#include <string>

#include "ports/port_list.h"
#include "sound/sound_requests.h"
#include "watch/title_notice.h"
#include "watch/watch_constants.h"

namespace plovik {

namespace {

/// What one entry is applied with.
struct Application {
  WindowTitle& title;
  PortEvents& events;
  ClockFn clock;
  PortQualifier qualifies;
  const PortRoots& roots;
};

void AnnounceArrival(const Application& at, const std::string& name) {
  PortList->Append(name);
  at.events.PortArrived(name);
  ShowTitleNotice(at.title, at.clock, kArrivalMark, name);
  ArrivalSoundPending.store(true);
}

void ApplyEntry(const Application& at, const std::string& name, int32_t mask) {
  if (name.empty()) {
    // The kernel dropped events it had no room for, so the list may be wrong either way:
    // it must be rebuilt. Any other nameless entry (a kernel notice such as IN_IGNORED)
    // changes nothing, since no device node has an empty name.
    if ((static_cast<uint32_t>(mask) & kInQOverflow) != 0) at.events.RescanNeeded();
    return;
  }

  PortNameList& list = *PortList;
  const int32_t index = list.IndexOf(name);
  const bool wasListed = index >= 0;

  if (mask == kAttribMask) {
    // udev sets a new node's group and mode some time after the kernel created it, maybe
    // after its creation was judged. A name not listed yet may qualify now; a listed one
    // stays exactly where it is, so an open (busy) port never drops out of the list.
    if (!wasListed && at.qualifies(name, at.roots)) AnnounceArrival(at, name);
    return;
  }

  if (wasListed) list.Delete(index);
  if (mask == kArrivalMask) {
    if (at.qualifies(name, at.roots)) {
      AnnounceArrival(at, name);
    } else {
      at.events.ArrivalFoundNoPort(name);
    }
  } else if (mask == kDepartureMask && wasListed) {
    at.events.PortLeft(name);
    ShowTitleNotice(at.title, at.clock, kDepartureMark, name);
    DepartureSoundPending.store(true);
  }
}

}  // namespace

void ApplyDeviceEvents(WindowTitle& title, PortEvents& events, ClockFn clock,
                       PortQualifier qualifies, TEventRing& ring, const PortRoots& roots) {
  const Application at{title, events, clock, qualifies, roots};
  while (const DeviceEvent* entry = ring.Oldest()) {
    if (clock() < entry->Due) return;  // this entry, and all behind it, wait for a later tick
    const std::string name = entry->Name;
    const int32_t mask = entry->Mask;
    // Before the list exists there is nothing to edit or announce.
    if (PortList) ApplyEntry(at, name, mask);
    ring.ConsumeOldest();
    events.EntryApplied();
  }
}

}  // namespace plovik
