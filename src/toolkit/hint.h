#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plovik {

/// A rectangle in a form's client coordinates.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

/// One showing of a tooltip, handed to a control's OnShowHint just before it appears.
struct THintInfo {
  /// The pointer, in the form's client coordinates.
  int CursorX = 0;
  int CursorY = 0;
  /// The tooltip's lines as raw text; they start as the control's Hint. No lines: no tooltip.
  std::vector<std::string> Lines;
  /// While the pointer stays inside this rectangle the tooltip stays, with these lines,
  /// over whichever control; leaving it ends this tooltip, and the next one is asked for
  /// afresh. Starts as the control's bounds.
  TRect CursorRect;
};

/// `hint` cut into lines at each line feed; the empty hint has no lines.
std::vector<std::string> HintLines(std::string_view hint);

/// The text a tooltip shows for `lines`: each line in display form (see DisplayText), so a
/// control character or stray byte inside a line is shown escaped and can never start a
/// line of its own, wrapped (see WrapLine) so that `width` of none is more than `maxWidth`,
/// and joined by line feeds.
std::string HintText(const std::vector<std::string>& lines, int maxWidth,
                     const std::function<int(std::string_view)>& width);

}  // namespace plovik
