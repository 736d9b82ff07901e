#include "app/app_icons.h"

#include "toolkit/form.h"
#include "toolkit/icon_images.h"

namespace plovik {

void SetAppIcons(TForm& form) {
  const TIconImages icons(AppIconPngs());
  // The window takes its own reference to each image; ours end with `icons`.
  form.SetIcons(icons.Pixbufs());
}

}  // namespace plovik
