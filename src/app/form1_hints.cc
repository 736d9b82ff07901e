// The window's tooltips and its middle click. Like the left click, both go by the
// pointer's position alone, whichever control is under it.
#include "app/form1.h"
#include "view/click_copy.h"
#include "view/port_hint.h"

namespace plovik {

void TForm1::MouseMiddleClickEvent() {
  HandleMiddleClick(*this);
  ResumeTick();
}

// Worked out each time GTK is about to show the tooltip, so it says what holds now.
void TForm1::ShowHintEvent(THintInfo& info) {
  Bounds area{info.CursorRect.Left, info.CursorRect.Top, info.CursorRect.Width,
              info.CursorRect.Height};
  info.Lines = HintAt(*this, Point{info.CursorX, info.CursorY}, &area);
  info.CursorRect = {area.left, area.top, area.width, area.height};
}

}  // namespace plovik
