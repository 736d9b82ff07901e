#include "toolkit/geometry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>

namespace plovik {
namespace {

// X coordinates are signed 16-bit.
constexpr int kLargestOffset = 32767;
constexpr int kLongestNumber = 5;

// XParseGeometry reads numbers without an overflow check, so a run of digits longer than
// any coordinate is turned away before it gets there.
bool HasOverlongNumber(const std::string& text) {
  int run = 0;
  for (char c : text) {
    run = std::isdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run > kLongestNumber) return true;
  }
  return false;
}

}  // namespace

TGeometryKind ClassifyGeometry(const std::string& text) {
  if (HasOverlongNumber(text)) return TGeometryKind::kOutOfRange;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  // Returns 0 for anything that is not wholly a geometry string.
  const int mask = XParseGeometry(text.c_str(), &x, &y, &width, &height);
  if (mask == 0) return TGeometryKind::kMalformed;
  if ((mask & (WidthValue | HeightValue)) != 0) return TGeometryKind::kHasSize;
  if ((mask & XValue) == 0 || (mask & YValue) == 0) return TGeometryKind::kOneOffset;
  if (x > kLargestOffset || x < -kLargestOffset || y > kLargestOffset || y < -kLargestOffset)
    return TGeometryKind::kOutOfRange;
  return TGeometryKind::kPosition;
}

std::optional<TPlacement> PlaceForGeometry(const std::string& text, int width, int height,
                                           int screenWidth, int screenHeight) {
  if (ClassifyGeometry(text) != TGeometryKind::kPosition) return std::nullopt;
  int x = 0;
  int y = 0;
  unsigned int ignoredWidth = 0;
  unsigned int ignoredHeight = 0;
  const int mask = XParseGeometry(text.c_str(), &x, &y, &ignoredWidth, &ignoredHeight);
  const bool fromRight = (mask & XNegative) != 0;
  const bool fromBottom = (mask & YNegative) != 0;
  // A negative offset is the distance of the window's far edge from the screen's far edge.
  TPlacement place{fromRight ? screenWidth - width + x : x,
                   fromBottom ? screenHeight - height + y : y, TGravity::kNorthWest};
  if (fromRight && fromBottom) {
    place.gravity = TGravity::kSouthEast;
  } else if (fromRight) {
    place.gravity = TGravity::kNorthEast;
  } else if (fromBottom) {
    place.gravity = TGravity::kSouthWest;
  }
  return place;
}

}  // namespace plovik
