#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace plovik {

/// The widest line of a tooltip, in average characters of its font. About 60 characters is
/// a comfortable line to read, and a tooltip much wider covers what the user was looking
/// at; a 110-character by-id name thus takes two lines.
inline constexpr int kTooltipLineCharacters = 60;
/// ... and never more than this share of the monitor's width, so on a small screen the
/// tooltip still leaves room for the window beside it.
inline constexpr int kTooltipMonitorDivisor = 2;

/// Pixels between the pointer and a tooltip that has to stand beside it.
inline constexpr int kTooltipPointerGap = 8;

/// The widest text, in pixels, a tooltip may show on a monitor `monitorWidth` pixels wide
/// in the font of `label`: the lesser of kTooltipLineCharacters average characters and
/// 1/kTooltipMonitorDivisor of the monitor. At least one pixel.
int TooltipTextWidth(GtkWidget* label, int monitorWidth);

/// The text `label` shows for the tooltip `lines` (see HintText), wrapped so that no line
/// is wider than `maxWidth` pixels as `label`'s font draws it.
std::string WrappedHintText(GtkWidget* label, const std::vector<std::string>& lines, int maxWidth);

}  // namespace plovik
