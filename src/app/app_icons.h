#pragma once

#include <span>

#include "toolkit/png_image.h"

namespace plovik {

class TForm;

/// The program's icon as PNG images at 16, 22, 24, 32, 48, 64, 128 and 256 pixels,
/// smallest first, rendered from the icon's scalable source when the program was built.
std::span<const PngImage> AppIconPngs();

/// Gives `form` the program's icon at every size, so the desktop can pick the one it
/// needs (title bar, task list, window switcher). The desktop takes up icons set after the
/// window is shown as well.
void SetAppIcons(TForm& form);

}  // namespace plovik
