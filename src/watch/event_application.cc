#include "watch/event_application.h"

#include <string>

#include "ports/port_list.h"
#include "sound/sound_requests.h"
#include "view/view_state.h"
#include "watch/watch_constants.h"

namespace plovik {

namespace {

void ShowNotice(WindowTitle& title, ClockFn clock, const char* mark, const std::string& name) {
  title.SetTitle(std::string(mark) + kNoticeSeparator + name);
  NoticeTime = clock();
}

void ApplyEntry(WindowTitle& title, ClockFn clock, PortQualifier qualifies, const std::string& name,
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
    ShowNotice(title, clock, kArrivalMark, name);
    ArrivalSoundPending.store(true);
  } else if (mask == kDepartureMask && wasListed) {
    ShowNotice(title, clock, kDepartureMark, name);
    DepartureSoundPending.store(true);
  }
}

}  // namespace

void ApplyDeviceEvents(WindowTitle& title, ClockFn clock, PortQualifier qualifies,
                       TEventRing& ring) {
  while (const DeviceEvent* entry = ring.Oldest()) {
    if (clock() < entry->Due) return;  // this entry, and all behind it, wait for a later tick
    const std::string name = entry->Name;
    const int32_t mask = entry->Mask;
    ApplyEntry(title, clock, qualifies, name, mask);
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
