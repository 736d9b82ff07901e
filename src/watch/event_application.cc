#include "watch/event_application.h"

#include <string>

#include "ports/port_list.h"
#include "sound/sound_requests.h"
#include "view/view_constants.h"
#include "view/view_state.h"
#include "watch/watch_constants.h"

namespace plovik {

namespace {

void ShowNotice(ListSurface& view, ClockFn clock, const char* mark, const std::string& name) {
  view.SetTitle(std::string(mark) + kNoticeSeparator + name);
  NoticeTime = clock();
}

void ApplyEntry(ListSurface& view, ClockFn clock, PortQualifier qualifies, const std::string& name,
                int32_t mask) {
  // Before the list exists there is nothing to edit or announce.
  if (!PortList) return;
  // No device node has an empty name; such an entry (a kernel notice) changes nothing.
  if (name.empty()) return;

  PortNameList& list = *PortList;
  const int32_t index = list.IndexOf(name);
  const bool wasListed = index >= 0;
  if (wasListed) list.Delete(index);

  if (mask == kArrivalMask) {
    if (!qualifies(name, PortRoots{})) return;
    list.Append(name);
    TopIndex = kScrollToEnd;
    ShowNotice(view, clock, kArrivalMark, name);
    ArrivalSoundPending.store(true);
  } else if (mask == kDepartureMask && wasListed) {
    ShowNotice(view, clock, kDepartureMark, name);
    DepartureSoundPending.store(true);
  }
}

}  // namespace

void ApplyDeviceEvents(ListSurface& view, ClockFn clock, PortQualifier qualifies,
                       TEventRing& ring) {
  while (const DeviceEvent* entry = ring.Oldest()) {
    if (clock() < entry->Due) return;  // this entry, and all behind it, wait for a later tick
    const std::string name = entry->Name;
    const int32_t mask = entry->Mask;
    ApplyEntry(view, clock, qualifies, name, mask);
    ring.ConsumeOldest();
    RefreshPending = true;
  }
}

void ExpireTitleNotice(ListSurface& view, ClockFn clock) {
  if (NoticeTime > 0 && clock() > NoticeTime + kNoticeTimeoutMs) {
    view.SetTitle(kRestingTitle);
    NoticeTime = 0;
  }
}

}  // namespace plovik
