#include "toolkit/geometry.h"

#include <gtest/gtest.h>

namespace plovik {
namespace {

TEST(ClassifyGeometry, TellsPositionsFromSizesAndMistakes) {
  const struct {
    const char* text;
    TGeometryKind kind;
  } cases[] = {
      // The four corners, and places counted from either edge.
      {"-0+0", TGeometryKind::kPosition},
      {"+0+0", TGeometryKind::kPosition},
      {"-0-0", TGeometryKind::kPosition},
      {"+0-0", TGeometryKind::kPosition},
      {"+20-40", TGeometryKind::kPosition},
      {"=+5+5", TGeometryKind::kPosition},  // X allows a leading '='
      {"+32767-32767", TGeometryKind::kPosition},
      // A size, alone or with a place: the window's size is fixed.
      {"150x81", TGeometryKind::kHasSize},
      {"150x81-0+0", TGeometryKind::kHasSize},
      {"x81", TGeometryKind::kHasSize},
      {"150", TGeometryKind::kHasSize},
      // Half a position.
      {"+10", TGeometryKind::kOneOffset},
      {"-0", TGeometryKind::kOneOffset},
      // Beyond any X coordinate, and numbers long enough to overflow the parser.
      {"+32768+0", TGeometryKind::kOutOfRange},
      {"+0-40000", TGeometryKind::kOutOfRange},
      {"+99999999999+0", TGeometryKind::kOutOfRange},
      {"+0+000000", TGeometryKind::kOutOfRange},
      // Not geometry at all.
      {"", TGeometryKind::kMalformed},
      {"top-right", TGeometryKind::kMalformed},
      {"-0+0 ", TGeometryKind::kMalformed},
      {"+0+0+0", TGeometryKind::kMalformed},
      {"+", TGeometryKind::kMalformed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyGeometry(c.text), c.kind) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace plovik
