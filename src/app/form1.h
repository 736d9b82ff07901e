#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/descriptor_watch.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/menu.h"
#include "toolkit/panel.h"
#include "toolkit/timer.h"
#include "view/list_surface.h"
#include "watch/window_title.h"

namespace plovik {

/// The main window: a red rule, four rows of port names, two scroll arrows, a hidden
/// highlight box, the refresh timer and the context menu. Its behaviour is its event
/// handlers; all other state is module-level.
class TForm1 : public TForm, public ListSurface, public WindowTitle {
 public:
  TForm1();

  // Components, in creation order (for the labels also the stacking order).
  TPanel Panel1;
  TLabel Label01;
  TLabel Label02;
  TLabel Label03;
  TLabel Label04;
  TLabel Label12;
  TLabel Label23;
  TLabel Label34;
  TLabel LabelUP;
  TLabel LabelDN;
  TLabel LabelFL;
  TTimer Timer1;
  TDescriptorWatch Watch1;
  TPopupMenu PopupMenu1;
  TMenuItem MenuItem1;
  TMenuItem MenuItem2;
  TMenuItem MenuItem3;

  // Event handlers.
  void FormActivate();
  void FormClose(TCloseAction& action);
  void FormKeyDown(uint16_t& key);
  void FormMouseWheel(int32_t wheelDelta, bool& handled);
  void MouseClickEvent();
  void Timer1Timer();
  void Watch1Readable();
  void MenuItem1Click();
  void MenuItem2Click();
  void MenuItem3Click();
  // Which device is this: the tooltips and the middle click (form1_hints.cc).
  void MouseMiddleClickEvent();
  void ShowHintEvent(THintInfo& info);

  // ListSurface: the window as the view logic sees it.
  using TForm::SetCaption;
  void SetCaption(ListLabel label, const std::string& text) override;
  std::optional<std::string> FindCaption(std::string_view name) const override;
  Bounds LabelBounds(ListLabel label) const override;
  Bounds PanelBounds() const override;
  void ShowFlash(const Bounds& box) override;
  void HideFlash() override;
  Point PointerInClient() const override;
  bool CopyToClipboard(const std::string& text) override;

  // WindowTitle: the title the device-event stages write.
  void SetTitle(const std::string& text) override;

 private:
  void Layout();
  /// At the end of a tick: stops `Timer1` when the tick has nothing left to do, or sets its
  /// next run (see `NextTickDelay`).
  void PlanNextTick();
  /// After an input handler: starts a resting tick again when the handler left it
  /// something to do (a redraw, a flash).
  void ResumeTick();
  TLabel& LabelOf(ListLabel label);
  const TLabel& LabelOf(ListLabel label) const;

  /// Millisecond-clock reading at the start of the last tick.
  int64_t lastTickAt_ = 0;
};

}  // namespace plovik
