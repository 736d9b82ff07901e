#include "watch/event_application.h"

#include <string>

#include "facts/departure_memory.h"
#include "ports/port_list.h"
#include "sound/sound_requests.h"
#include "view/navigation.h"
#include "view/view_constants.h"
#include "view/view_state.h"
#include "watch/watch_constants.h"

namespace plovik {

namespace {

void ShowNotice(WindowTitle& title, ClockFn clock, const char* mark, const std::string& name) {
  title.SetTitle(std::string(mark) + kNoticeSeparator + name);
  NoticeTime = clock();
}

void AnnounceArrival(WindowTitle& title, ClockFn clock, const PortRoots& roots,
                     const std::string& name) {
  PortList->Append(name);
  RememberArrival(name, clock, roots);
  TopIndex = kScrollToEnd;
  ShowNotice(title, clock, kArrivalMark, name);
  ArrivalSoundPending.store(true);
}

void ApplyEntry(WindowTitle& title, ClockFn clock, PortQualifier qualifies, const PortRoots& roots,
                const std::string& name, int32_t mask) {
  // Before the list exists there is nothing to edit or announce.
  if (!PortList) return;
  if (name.empty()) {
    // The kernel dropped events it had no room for, so the list may be wrong either way:
    // rebuild it as "scan ports" does. Any other nameless entry (a kernel notice such as
    // IN_IGNORED) changes nothing, since no device node has an empty name.
    if ((static_cast<uint32_t>(mask) & kInQOverflow) != 0) HandleScanPorts(roots);
    return;
  }

  PortNameList& list = *PortList;
  const int32_t index = list.IndexOf(name);
  const bool wasListed = index >= 0;

  if (mask == kAttribMask) {
    // udev sets a new node's group and mode some time after the kernel created it, maybe
    // after its creation was judged. A name not listed yet may qualify now; a listed one
    // stays exactly where it is, so an open (busy) port never drops out of the list.
    if (!wasListed && qualifies(name, roots)) AnnounceArrival(title, clock, roots, name);
    return;
  }

  if (wasListed) list.Delete(index);
  if (mask == kArrivalMask) {
    if (qualifies(name, roots)) {
      AnnounceArrival(title, clock, roots, name);
    } else {
      RememberFailedArrival(name, clock, roots);
    }
  } else if (mask == kDepartureMask && wasListed) {
    RememberDeparture(name, clock);
    ShowNotice(title, clock, kDepartureMark, name);
    DepartureSoundPending.store(true);
  }
}

}  // namespace

void ApplyDeviceEvents(WindowTitle& title, ClockFn clock, PortQualifier qualifies, TEventRing& ring,
                       const PortRoots& roots) {
  while (const DeviceEvent* entry = ring.Oldest()) {
    if (clock() < entry->Due) return;  // this entry, and all behind it, wait for a later tick
    const std::string name = entry->Name;
    const int32_t mask = entry->Mask;
    ApplyEntry(title, clock, qualifies, roots, name, mask);
    ring.ConsumeOldest();
    RefreshPending = true;
  }
}

void ExpireTitleNotice(WindowTitle& title, ClockFn clock) {
  if (NoticeTime > 0 && clock() > NoticeTime + kNoticeTimeoutMs) {
    title.SetTitle(kRestingTitle);
    NoticeTime = 0;
  }
}

}  // namespace plovik
