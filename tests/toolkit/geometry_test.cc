#include "toolkit/geometry.h"

#include <gtest/gtest.h>

#include <optional>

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

TEST(PlaceForGeometry, PutsTheWindowWhereThePositionSays) {
  // A 150 x 81 window on a 1024 x 768 screen: 874 and 687 put it against the far edges.
  constexpr int kWidth = 150;
  constexpr int kHeight = 81;
  constexpr int kScreenWidth = 1024;
  constexpr int kScreenHeight = 768;
  const struct {
    const char* text;
    std::optional<TPlacement> place;
  } cases[] = {
      {"+0+0", TPlacement{0, 0, TGravity::kNorthWest}},
      {"-0+0", TPlacement{874, 0, TGravity::kNorthEast}},
      {"+0-0", TPlacement{0, 687, TGravity::kSouthWest}},
      {"-0-0", TPlacement{874, 687, TGravity::kSouthEast}},
      {"+10+20", TPlacement{10, 20, TGravity::kNorthWest}},
      {"-10-20", TPlacement{864, 667, TGravity::kSouthEast}},
      {"-10+20", TPlacement{864, 20, TGravity::kNorthEast}},
      {"+10-20", TPlacement{10, 667, TGravity::kSouthWest}},
      {"=+5+5", TPlacement{5, 5, TGravity::kNorthWest}},
      // Not a position: nothing to place.
      {"", std::nullopt},
      {"150x81", std::nullopt},
      {"150x81+0+0", std::nullopt},
      {"+10", std::nullopt},
      {"+32768+0", std::nullopt},
      {"top-right", std::nullopt},
      {"-0+0 ", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<TPlacement> got =
        PlaceForGeometry(c.text, kWidth, kHeight, kScreenWidth, kScreenHeight);
    ASSERT_EQ(got.has_value(), c.place.has_value()) << '"' << c.text << '"';
    if (!got) continue;
    EXPECT_EQ(got->x, c.place->x) << '"' << c.text << '"';
    EXPECT_EQ(got->y, c.place->y) << '"' << c.text << '"';
    EXPECT_EQ(got->gravity, c.place->gravity) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace plovik
