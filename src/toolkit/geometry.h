#pragma once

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

}  // namespace plovik
