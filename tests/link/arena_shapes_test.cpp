// The arena screens' sprite shapes: every widget that draws from the frame
// sheet (the frame graphics each arena screen unpacks to sprite tile 0x240)
// takes tiles of its own, within the sheet's six rows, so that the sheet
// can hold a picture for each and no screen shows one widget's tiles as
// another's. The same for the lobby's sheet, unpacked to the same base.
#include "link/arena_shapes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kShapesSheetRowTiles = 32;
constexpr int kShapesFrameSheetRows = 6;  // 0x06014800 up to the pictures at 0x06016000
constexpr int kShapesLobbySheetRows = 8;  // two rows of four 8 x 4-tile buttons

// The tiles of a shape's pieces, as (column, row) of the sheet.
std::set<std::pair<int, int>> ShapeTiles(ArenaShape shape) {
  // Width and height in tiles by attribute 0's shape and attribute 1's size.
  constexpr int kSizes[3][4][2] = {
      {{1, 1}, {2, 2}, {4, 4}, {8, 8}},  // square
      {{2, 1}, {4, 1}, {4, 2}, {8, 4}},  // wide
      {{1, 2}, {1, 4}, {2, 4}, {4, 8}},  // tall
  };
  std::set<std::pair<int, int>> tiles;
  const uint16_t* list = ArenaShapeList(shape);
  for (int piece = 0; piece < list[0]; ++piece) {
    const uint16_t attr0 = list[1 + 3 * piece];
    const uint16_t attr1 = list[2 + 3 * piece];
    const int tile = list[3 + 3 * piece] & 0x3FF;
    const int* size = kSizes[attr0 >> 14][attr1 >> 14];
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x)
        tiles.insert({tile % kShapesSheetRowTiles + x, tile / kShapesSheetRowTiles + y});
  }
  return tiles;
}

struct ShapeGroup {
  const char* name;
  ArenaShape first, last;  // the pictures of one widget, which may share tiles
};

// Each group's tiles lie within the sheet's `rows`, and no two groups share
// a tile.
void ExpectTilesOfTheirOwn(const std::vector<ShapeGroup>& groups, int rows, const char* sheet) {
  std::vector<std::set<std::pair<int, int>>> taken;
  for (const ShapeGroup& group : groups) {
    std::set<std::pair<int, int>> tiles;
    for (int shape = group.first; shape <= group.last; ++shape)
      tiles.merge(ShapeTiles(static_cast<ArenaShape>(shape)));
    for (const auto& [column, row] : tiles) {
      EXPECT_LT(column, kShapesSheetRowTiles) << group.name;
      EXPECT_LT(row, rows) << group.name << " reaches past the " << sheet;
    }
    taken.push_back(tiles);
  }
  for (size_t a = 0; a < taken.size(); ++a) {
    for (size_t b = a + 1; b < taken.size(); ++b) {
      for (const auto& tile : taken[a]) {
        EXPECT_FALSE(taken[b].count(tile)) << groups[a].name << " and " << groups[b].name << " share tile ("
                                           << tile.first << ", " << tile.second << ")";
      }
    }
  }
}

TEST(ArenaShapesTest, EveryFrameSheetWidgetHasTilesOfItsOwnWithinTheSheet) {
  ExpectTilesOfTheirOwn(
      {
          {"scroll bar", kArenaShapeScrollTrack,
           ArenaShapeAt(kArenaShapeScrollDownArrow0, kArenaArrowFrames - 1)},
          {"list frame", kArenaShapeListFrame, kArenaShapeListFrame},
          {"action row", kArenaShapeActionRow, kArenaShapeActionRow},
          {"marked action row", kArenaShapeActionRowMarked, kArenaShapeActionRowMarked},
          {"practice entry", kArenaShapePracticeEntry, kArenaShapePracticeEntry},
          {"practice highlight", kArenaShapePracticeHighlight, kArenaShapePracticeHighlight},
          {"team marker", kArenaShapeTeamMarker, kArenaShapeTeamMarker},
          {"arena marker", kArenaShapeMarker, kArenaShapeMarker},
          {"key highlight", kArenaShapeKeyHighlight0,
           ArenaShapeAt(kArenaShapeKeyHighlight0, kArenaKeyHighlightSizes - 1)},
          {"caret", kArenaShapeCaret, kArenaShapeCaret},
          {"name frame", kArenaShapeNameFrameRight, kArenaShapeNameFrameRight},
          {"name frame's end", kArenaShapeNameFrameLeft, kArenaShapeNameFrameLeft},
          {"button hint", kArenaShapeButtonHint, kArenaShapeButtonHint},
          {"rule bullet", kArenaShapeRuleBullet, kArenaShapeRuleBullet},
          {"player marker", kArenaShapePlayerMarker, kArenaShapePlayerMarker},
          {"player labels", kArenaShapePlayerLabel0, ArenaShapeAt(kArenaShapePlayerLabel0, 3)},
          {"player pointer", kArenaShapePlayerPointerLeft, kArenaShapePlayerPointerRight},
          {"rank highlight", kArenaShapeRankHighlight, kArenaShapeRankHighlight},
          {"standings team piece", kArenaShapeStandingsTeamPiece, kArenaShapeStandingsTeamPiece},
      },
      kShapesFrameSheetRows, "frame sheet");
}

// The selection burst runs in the lobby only, over the lobby's sheet: its
// corner must not be a piece of a button.
TEST(ArenaShapesTest, EveryLobbyWidgetHasTilesOfItsOwnWithinTheLobbySheet) {
  ExpectTilesOfTheirOwn(
      {
          {"buttons", kArenaShapeLobbyButton0, kArenaShapeLobbyButtonLast},
          {"opponent counts", kArenaShapeOpponentCount0, kArenaShapeOpponentCountLast},
          {"arrows", kArenaShapeLeftArrow0, ArenaShapeAt(kArenaShapeRightArrow0, kArenaArrowFrames - 1)},
          {"burst", kArenaShapeBurstTopLeft, kArenaShapeBurstBottomRight},
      },
      kShapesLobbySheetRows, "lobby sheet");
}

}  // namespace
