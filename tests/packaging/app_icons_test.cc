// The icon set built into the program: every size present, each a square image with an
// alpha channel that decodes cleanly; and damaged image data is left out, not fatal.
#include "app/app_icons.h"

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/icon_images.h"

namespace plovik {
namespace {

TEST(AppIcons, EverySizeDecodesToASquareImageWithAlpha) {
  const TIconImages icons(AppIconPngs());
  ASSERT_EQ(icons.Pixbufs().size(), AppIconPngs().size()) << "an embedded image failed to decode";
  std::vector<int> sizes;
  for (GdkPixbuf* p : icons.Pixbufs()) {
    EXPECT_EQ(gdk_pixbuf_get_width(p), gdk_pixbuf_get_height(p));
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(p));
    sizes.push_back(gdk_pixbuf_get_width(p));
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}));
}

TEST(AppIcons, DamagedImagesAreLeftOut) {
  // A loader misused on the failure paths (closed twice, freed unclosed) only logs a
  // warning or a critical; make those abort the test.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL));
  const auto good = AppIconPngs();
  ASSERT_FALSE(good.empty());
  const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 0x00, 0x01, 0x02};
  const std::vector<PngImage> pngs = {
      {garbage, sizeof garbage},
      {good[0].data, good[0].size / 2},  // cut short
      good[0],
      {good[1].data, 0},
  };
  const TIconImages icons(pngs);
  ASSERT_EQ(icons.Pixbufs().size(), 1u);
  EXPECT_EQ(gdk_pixbuf_get_width(icons.Pixbufs()[0]), 16);
}

}  // namespace
}  // namespace plovik
