#pragma once

#include <optional>
#include <string>

namespace plovik {

/// What an X geometry string ("-0+0", "150x81+10+10") asks for, as far as a window of a
/// fixed size can follow it.
enum class TGeometryKind {
  kPosition,    ///< both offsets and no size: a place on the screen
  kHasSize,     ///< a width or height, with or without offsets
  kOneOffset,   ///< an x offset without a y offset, or the other way round
  kOutOfRange,  ///< an offset beyond what X coordinates can hold
  kMalformed,   ///< not a geometry string at all (empty, or text left over)
};

/// Classifies `text` the way X programs read their -geometry option. Pure: needs no
/// display, so the option can be checked before one is opened.
TGeometryKind ClassifyGeometry(const std::string& text);

/// The corner of a window that an X position holds in place: a negative x offset counts from
/// the screen's right edge, a negative y offset from its bottom edge.
enum class TGravity { kNorthWest, kNorthEast, kSouthWest, kSouthEast };

/// Where a window's top-left corner goes for a position string.
struct TPlacement {
  int x = 0;
  int y = 0;
  TGravity gravity = TGravity::kNorthWest;
  bool operator==(const TPlacement&) const = default;
};

/// The place of a window `width` x `height` for the position `text` (one that
/// ClassifyGeometry calls kPosition) on a screen `screenWidth` x `screenHeight`, as X
/// programs read it: "-0+0" puts the window's right edge on the screen's right edge. The
/// gravity tells the window manager which corner of the frame that is. Nothing for a string
/// that is not a position.
std::optional<TPlacement> PlaceForGeometry(const std::string& text, int width, int height,
                                           int screenWidth, int screenHeight);

}  // namespace plovik
