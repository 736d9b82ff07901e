// The main window's event handlers, and the window as the view logic sees it.
#include "app/form1.h"

#include "ports/port_list.h"
#include "ports/port_scan.h"
#include "sound/sound_library.h"
#include "sound/sound_thread.h"
#include "toolkit/clipboard.h"
#include "toolkit/mouse.h"
#include "toolkit/thread.h"
#include "view/click_copy.h"
#include "view/list_render.h"
#include "view/navigation.h"
#include "view/row_bands.h"
#include "view/row_flash.h"
#include "view/view_state.h"
#include "watch/check_thread.h"
#include "watch/departures.h"
#include "watch/event_application.h"

namespace plovik {

// Runs once, at the window's first activation: everything that works on ports comes into
// being here, in an order that lets each step rely on the ones before it.
void TForm1::FormActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;

  PortList.emplace();
  ScanPorts();
  RememberListedPorts();

  Constraints.SetMinWidth(ClientWidth());
  Constraints.SetMaxWidth(ClientWidth());
  Constraints.SetMinHeight(ClientHeight());
  Constraints.SetMaxHeight(ClientHeight());

  ComputeRowBands(*this);
  LoadSoundLibrary();
  Timer1.SetEnabled(true);

  // The threads are never stopped, joined or freed: they end with the process.
  (new TSoundThread)->Start(kWorkerStackSize);
  (new TCheckThread)->Start(kWorkerStackSize);

  RefreshPending = true;
}

void TForm1::FormClose(TCloseAction&) { UnloadSoundLibrary(); }

void TForm1::FormKeyDown(uint16_t& key) { HandleKeyDown(key); }

void TForm1::FormMouseWheel(int32_t wheelDelta, bool&) { HandleMouseWheel(wheelDelta); }

void TForm1::MouseClickEvent() { HandleClick(*this); }

void TForm1::Timer1Timer() {
  ApplyDeviceEvents(*this);
  RenderListIfPending(*this);
  UpdateRowFlash(*this);
  ExpireTitleNotice(*this);
}

void TForm1::MenuItem1Click() { HandleClearList(); }

void TForm1::MenuItem2Click() { HandleScanPorts(); }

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
