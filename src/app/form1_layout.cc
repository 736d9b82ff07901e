// The window's components and their settings, and the geometry that follows from the
// real line height of the row font.
#include "app/form1.h"
#include "app/window_constants.h"
#include "view/view_constants.h"
#include "watch/watch_constants.h"

namespace plovik {

// Builds every component in the header's declaration order, with the form or the menu as owner. It
// then sets their looks, lays them out, and only then attaches the handlers, so no handler can run
// on a half-built window.
TForm1::TForm1()
    : TForm("Form1"),
      Panel1(this, "Panel1"),
      Label01(this, "Label01"),
      Label02(this, "Label02"),
      Label03(this, "Label03"),
      Label04(this, "Label04"),
      Label12(this, "Label12"),
      Label23(this, "Label23"),
      Label34(this, "Label34"),
      LabelUP(this, "LabelUP"),
      LabelDN(this, "LabelDN"),
      LabelFL(this, "LabelFL"),
      Timer1(this, "Timer1"),
      Watch1(this, "Watch1"),
      PopupMenu1(this, "PopupMenu1"),
      MenuItem1(&PopupMenu1, "MenuItem1", kMenuClearList),
      MenuItem2(&PopupMenu1, "MenuItem2", kMenuScanPorts),
      MenuItem3(&PopupMenu1, "MenuItem3", kMenuExit) {
  SetCaption(kRestingTitle);
  Color = clWhite;
  SetStayOnTop(true);
  NoBorderIcons = true;
  CenterOnScreen = true;
  AutoSize = true;
  FixedSize = true;
  KeyPreview = true;
  SetPopupMenu(&PopupMenu1);

  Panel1.Color = clRed;

  // The nine text labels share one font. LabelFL is left out because it only shows a coloured box.
  for (TLabel* label :
       {&Label01, &Label02, &Label03, &Label04, &Label12, &Label23, &Label34, &LabelUP, &LabelDN}) {
    label->SetFont(kRowFontFamily, kRowFontPixels);
    label->FontColor = clBlack;
    label->Alignment = TAlignment::taCenter;
    label->Layout = TTextLayout::tlTop;
    label->SetCaption(kBlank);
  }
  // Each double-height label spans two rows, so its text is centred vertically between them rather
  // than sitting at the top.
  for (TLabel* label : {&Label12, &Label23, &Label34}) label->Layout = TTextLayout::tlCenter;
  for (TLabel* label : {&LabelUP, &LabelDN}) {
    label->FontColor = clBlue;
    label->Alignment = TAlignment::taLeftJustify;
    label->Layout = TTextLayout::tlCenter;
  }

  // LabelFL is opaque so its aqua fill shows. These bounds are only a start: ShowFlash sets all
  // four before every showing.
  LabelFL.Transparent = false;
  LabelFL.Color = clAqua;
  LabelFL.SetBounds(240, 18, 45, 16);
  LabelFL.SetVisible(false);

  // The timer stays off until FormActivate has built the port list and enables it, so no tick runs
  // before there are ports.
  Timer1.Interval = kTickMilliseconds;
  Timer1.SetEnabled(false);

  // This must follow the font settings above, because Layout measures the row height from
  // Label01's font.
  Layout();

  OnActivate = [this] { FormActivate(); };
  OnClose = [this](TCloseAction& action) { FormClose(action); };
  OnKeyDown = [this](uint16_t& key) { FormKeyDown(key); };
  OnMouseWheel = [this](int32_t delta, bool& handled) { FormMouseWheel(delta, handled); };
  OnClick = [this] { MouseClickEvent(); };
  // Every visible control except LabelFL gets the same click, middle-click and tooltip handlers.
  // Those handlers go by the pointer's position, so it does not matter which control receives the
  // event.
  for (TControl* c :
       std::initializer_list<TControl*>{&Panel1, &Label01, &Label02, &Label03, &Label04, &Label12,
                                        &Label23, &Label34, &LabelUP, &LabelDN}) {
    c->OnClick = [this] { MouseClickEvent(); };
    c->OnMiddleClick = [this] { MouseMiddleClickEvent(); };
    c->ShowHint = true;
    c->OnShowHint = [this](THintInfo& info) { ShowHintEvent(info); };
  }
  OnMiddleClick = [this] { MouseMiddleClickEvent(); };
  ShowHint = true;
  OnShowHint = [this](THintInfo& info) { ShowHintEvent(info); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Watch1.OnReadable = [this] { Watch1Readable(); };
  MenuItem1.OnClick = [this] { MenuItem1Click(); };
  MenuItem2.OnClick = [this] { MenuItem2Click(); };
  MenuItem3.OnClick = [this] { MenuItem3Click(); };
}

// Places every control as its anchors would: the rule at the client area's top-left
// corner, the rows stacked 2 pixels under it and exactly as wide as the rule, each
// double-height label over its two rows, the arrows 2 pixels inside the rows' right end.
void TForm1::Layout() {
  const int h = Label01.LineHeight();
  Panel1.SetBounds(0, 0, kRuleWidth, kRuleHeight);
  // For example, with a line height h of 19, rowsTop is 0 + 1 + 2 = 3, and the rows start at 3,
  // 22, 41 and 60.
  const int rowsTop = Panel1.Top() + Panel1.Height() + kRowsTopSpacing;
  TLabel* rows[] = {&Label01, &Label02, &Label03, &Label04};
  for (int i = 0; i < 4; ++i) rows[i]->SetBounds(Panel1.Left(), rowsTop + i * h, kRuleWidth, h);
  Label04.BorderSpacingBottom = kRowsBottomSpacing;
  TLabel* halves[] = {&Label12, &Label23, &Label34};
  for (int k = 0; k < 3; ++k)
    halves[k]->SetBounds(Panel1.Left(), rows[k]->Top(), kRuleWidth, 2 * h);

  // With the rule 150 pixels wide, arrowsRight is 0 + 150 - 2 = 148. Each arrow starts with width
  // 0, sizes to its text, then has its right edge pinned there.
  const int arrowsRight = Label01.Left() + Label01.Width() - kArrowRightSpacing;
  LabelUP.SetBounds(0, Label01.Top(), 0, h);
  LabelUP.SetAutoSize(true);
  LabelUP.AnchorRight(arrowsRight);
  // Label04's top plus h minus h is Label04's own top, so the down arrow sits on the last row.
  LabelDN.SetBounds(0, Label04.Top() + Label04.Height() - h, 0, h);
  LabelDN.SetAutoSize(true);
  LabelDN.AnchorRight(arrowsRight);
}

TLabel& TForm1::LabelOf(ListLabel label) {
  // Delegates to the const overload so the mapping lives in one switch; the const_cast is sound
  // because this object is non-const here.
  return const_cast<TLabel&>(static_cast<const TForm1*>(this)->LabelOf(label));
}

const TLabel& TForm1::LabelOf(ListLabel label) const {
  switch (label) {
    case ListLabel::k01:
      return Label01;
    case ListLabel::k02:
      return Label02;
    case ListLabel::k03:
      return Label03;
    case ListLabel::k04:
      return Label04;
    case ListLabel::k12:
      return Label12;
    case ListLabel::k23:
      return Label23;
    case ListLabel::k34:
      return Label34;
    case ListLabel::kUP:
      return LabelUP;
    case ListLabel::kDN:
      // kDN breaks out to the return below, so every path returns, and a value outside the listed
      // cases also yields LabelDN.
      break;
  }
  return LabelDN;
}

}  // namespace plovik
