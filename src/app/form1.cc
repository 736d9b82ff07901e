// The main window's event handlers, and the window as the view logic sees it.
#include "app/form1.h"

#include <algorithm>

#include "app/window_constants.h"
#include "bus/modem_watch.h"
#include "facts/port_list_rebuild.h"
#include "os/clock.h"
#include "os/thread.h"
#include "ports/port_list.h"
#include "sound/sound_library.h"
#include "sound/sound_thread.h"
#include "toolkit/clipboard.h"
#include "toolkit/mouse.h"
#include "view/click_copy.h"
#include "view/list_events.h"
#include "view/list_render.h"
#include "view/navigation.h"
#include "view/row_bands.h"
#include "view/row_flash.h"
#include "view/tick_rest.h"
#include "view/view_state.h"
#include "watch/check_thread.h"
#include "watch/event_application.h"
#include "watch/event_ring.h"
#include "watch/title_notice.h"

namespace plovik {

namespace {

// What the event application reports, applied to the view and the memory of ports.
TListEvents ListEvents;

}  // namespace

// Runs once, at the window's first activation: everything that works on ports comes into
// being here, in an order that lets each step rely on the ones before it.
void TForm1::FormActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;

  PortList.emplace();
  RebuildPortList();

  Constraints.SetMinWidth(ClientWidth());
  Constraints.SetMaxWidth(ClientWidth());
  Constraints.SetMinHeight(ClientHeight());
  Constraints.SetMaxHeight(ClientHeight());

  ComputeRowBands(*this);
  LoadSoundLibrary();
  Timer1.SetEnabled(true);
  // The watcher rings the ring's doorbell after it queued events, so a resting tick wakes
  // at once. Without one (no descriptor left) the tick simply never rests.
  if (EventRing.OpenDoorbell()) Watch1.Watch(EventRing.DoorbellFd());
  // What ModemManager says of the ports arrives later on this thread's main loop.
  StartModemWatch();

  // The threads are never stopped, joined or freed: they end with the process. A worker the
  // system will not start is reported; the window goes on without it.
  StartWorker(*new TSoundThread, "sound player");
  StartWorker(*new TCheckThread, "device watcher");

  RefreshPending = true;
}

void TForm1::FormClose(TCloseAction&) { UnloadSoundLibrary(); }

void TForm1::FormKeyDown(uint16_t& key) {
  HandleKeyDown(key);
  ResumeTick();
}

void TForm1::FormMouseWheel(int32_t wheelDelta, bool&) {
  HandleMouseWheel(wheelDelta);
  ResumeTick();
}

void TForm1::MouseClickEvent() {
  HandleClick(*this);
  ResumeTick();
}

void TForm1::Timer1Timer() {
  lastTickAt_ = MilliClock();
  ApplyDeviceEvents(*this, ListEvents);
  // Rows redrawn under a resting pointer: its tooltip is asked for again.
  const bool redraw = RefreshPending;
  RenderListIfPending(*this);
  if (redraw) RefreshHint();
  UpdateRowFlash(*this);
  ExpireTitleNotice(*this);
  PlanNextTick();
}

void TForm1::Watch1Readable() {
  // Drained before the tick looks at the ring: an entry published after this is announced
  // by a ring that keeps the doorbell readable (see TEventRing).
  EventRing.DrainDoorbell();
  Timer1Timer();
}

namespace {

TickState CurrentTickState() {
  TickState state{
      .refreshPending = RefreshPending, .flashTarget = FlashTarget, .noticeTime = NoticeTime};
  if (const DeviceEvent* oldest = EventRing.Oldest()) {
    state.eventQueued = true;
    state.oldestDue = oldest->Due;
  }
  return state;
}

}  // namespace

void TForm1::PlanNextTick() {
  const std::optional<int64_t> delay =
      NextTickDelay(CurrentTickState(), MilliClock(), kTickMilliseconds);
  if (!delay) {
    // Resting is safe only while the watcher can wake the tick. An entry published after
    // the look above has rung the doorbell, so the watch runs a tick for it.
    if (Watch1.Enabled()) Timer1.SetEnabled(false);
    return;
  }
  // A full interval: the running timer's own next run is soon enough and keeps its phase.
  if (*delay >= kTickMilliseconds && Timer1.Enabled()) return;
  Timer1.Restart(static_cast<unsigned int>(*delay));
}

void TForm1::ResumeTick() {
  // Before the first activation there is no tick; a running timer comes within an interval.
  if (FirstActivation || Timer1.Enabled()) return;
  const int64_t now = MilliClock();
  if (!NextTickDelay(CurrentTickState(), now, kTickMilliseconds)) return;
  // At once, but not sooner than an interval after the last tick, so a burst of keys or
  // wheel steps still costs one render per interval.
  Timer1.Restart(static_cast<unsigned int>(
      std::clamp<int64_t>(lastTickAt_ + kTickMilliseconds - now, 0, kTickMilliseconds)));
}

void TForm1::MenuItem1Click() {
  HandleClearList();
  ResumeTick();
}

void TForm1::MenuItem2Click() {
  HandleScanPorts();
  ResumeTick();
}

void TForm1::MenuItem3Click() { Close(); }

void TForm1::SetCaption(ListLabel label, const std::string& text) {
  LabelOf(label).SetCaption(text);
}

std::optional<std::string> TForm1::FindCaption(std::string_view name) const {
  if (const auto* label = dynamic_cast<const TLabel*>(FindComponent(name))) {
    return label->Caption();
  }
  return std::nullopt;
}

void TForm1::SetTitle(const std::string& text) { TForm::SetCaption(text); }

Bounds TForm1::LabelBounds(ListLabel label) const {
  const TLabel& l = LabelOf(label);
  return {l.Left(), l.Top(), l.Width(), l.Height()};
}

Bounds TForm1::PanelBounds() const {
  return {Panel1.Left(), Panel1.Top(), Panel1.Width(), Panel1.Height()};
}

void TForm1::ShowFlash(const Bounds& box) {
  LabelFL.SetLeft(box.left);
  LabelFL.SetWidth(box.width);
  LabelFL.SendToBack();
  LabelFL.SetTop(box.top);
  LabelFL.SetHeight(box.height);
  LabelFL.Show();
}

void TForm1::HideFlash() { LabelFL.Hide(); }

Point TForm1::PointerInClient() const {
  Point screen;
  TMouse::CursorPos(&screen.x, &screen.y);
  Point client;
  ScreenToClient(screen.x, screen.y, &client.x, &client.y);
  return client;
}

bool TForm1::CopyToClipboard(const std::string& text) { return TClipboard::SetAsText(text); }

}  // namespace plovik
