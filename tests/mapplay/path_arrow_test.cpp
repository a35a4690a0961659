// The movement path arrow: how the path follows the cursor, when it is
// rebuilt as a shortest path, the move script it becomes and its sprites.
#include "mapplay/path_arrow.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/display/sprite_layers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Walks a cursor over small character maps and checks the three things the path arrow leaves in
// globals: the points in gMoveArrowPath, the step codes in MoveScriptBuffer and the sprites queued
// on the arrow layer. Start has to come first, since it builds the map, fills the movement map and
// begins the path; tests with several cases call it again for each one, so no path carries over.
// MoveCursor then feeds tiles to the path, and Points, Script or Queued turn the result into
// something that can be compared.
constexpr int kPathArrowWalker = 2;

using PathArrowTile = std::pair<int, int>;

class PathArrowTest : public AsciiChapterTest {
 protected:
  // Builds the map with unit 1 at 'A' moving `move`, its movement map, and
  // a new path with the cursor on the unit.
  MapUnit* Start(const std::vector<std::string>& rows, int move) {
    PutWalkingClass(kPathArrowWalker, move, FootCosts());
    BuildChapter(rows, {{'A', 1, kPathArrowWalker}});
    MapUnit* unit = UnitBySlot(1);
    SetActiveUnitPointer(unit);
    gActionData.movementSpent = 0;
    GenerateUnitMovementMap(unit);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    gMapScreenState.cursorX = unit->x;
    gMapScreenState.cursorY = unit->y;
    PathArrowInit(0);
    return unit;
  }

  static void MoveCursor(const std::vector<PathArrowTile>& tiles) {
    for (const PathArrowTile& t : tiles) {
      gMapScreenState.cursorX = static_cast<int16_t>(t.first);
      gMapScreenState.cursorY = static_cast<int16_t>(t.second);
      // One update per listed tile, however far it is from the last one, so {{3, 1}} from (1, 1)
      // is a single jump and {{2, 1}, {3, 1}} is two steps.
      PathArrowUpdate();
    }
  }

  // "x,y:remaining" for each point.
  static std::string Points() {
    std::string text;
    // lastIndex is the index of the last point, not a count: a path holding just the unit's tile
    // has lastIndex 0 and reads "1,1:5".
    for (int i = 0; i <= gMoveArrowPath.lastIndex; ++i) {
      if (i) text += ' ';
      text += std::to_string(gMoveArrowPath.x[i]) + ',' + std::to_string(gMoveArrowPath.y[i]) + ':' +
              std::to_string(gMoveArrowPath.remaining[i]);
    }
    return text;
  }

  // The arrow layer's compositions, newest first; the pool's empty node ends
  // the list.
  static const SpriteLayerNode* Next(const SpriteLayerNode* node) {
    return node->next && node->next->list ? node->next : nullptr;
  }
  static const SpriteLayerNode* Queued() {
    const SpriteLayerNode* first = gSpriteLayers.heads[kArrowSpriteLayer].next;
    return first && first->list ? first : nullptr;
  }

  static std::vector<int> Script() {
    std::vector<int> codes;
    // The buffer size bounds the loop in case no end code was written. The end code is kept in the
    // result, so an empty move reads {kStepEnd}.
    for (int n = 0; n < kMoveScriptBufferSize; ++n) {
      codes.push_back(gBattleMapGrids.MoveScriptBuffer[n]);
      if (codes.back() == kStepEnd) break;
    }
    return codes;
  }
};

const std::vector<std::string> kCorridor = {
    "#######",
    "#A....#",
    "#######",
};
// A side passage below the unit.
const std::vector<std::string> kCorner = {
    "#####",
    "#A..#",
    "#.###",
    "#####",
};
const std::vector<std::string> kForestBeside = {
    "####",
    "#A.#",
    "#f.#",
    "####",
};

TEST_F(PathArrowTest, ThePathFollowsTheCursorOrIsRebuilt) {
  struct Case {
    const char* name;
    const std::vector<std::string>* map;
    int move;
    std::vector<PathArrowTile> cursor;
    std::string points;
  };
  // The number after the colon is the movement left on that tile: open ground takes 1, the forest
  // 2. With movement 3 the walk by (2, 1) reaches (2, 2) with 1 left, too little for the forest,
  // so the path is rebuilt straight down, 3 - 2 = 1. With movement 4 it arrives with 2, just
  // enough, and the longer path stays and ends at 0, though the direct one would leave 2.
  const Case cases[] = {
      {"the unit's own tile", &kCorridor, 5, {}, "1,1:5"},
      {"extended a tile at a time", &kCorridor, 5, {{2, 1}, {3, 1}}, "1,1:5 2,1:4 3,1:3"},
      {"cut back to an earlier point", &kCorridor, 5, {{2, 1}, {3, 1}, {4, 1}, {2, 1}}, "1,1:5 2,1:4"},
      {"back onto the unit", &kCorridor, 5, {{2, 1}, {3, 1}, {1, 1}}, "1,1:5"},
      {"out of reach: unchanged", &kCorridor, 5, {{2, 1}, {0, 1}}, "1,1:5 2,1:4"},
      {"beyond the movement: unchanged", &kCorridor, 2, {{2, 1}, {3, 1}, {4, 1}}, "1,1:2 2,1:1 3,1:0"},
      {"onto the end after a look away",
       &kCorridor,
       5,
       {{2, 1}, {3, 1}, {3, 0}, {3, 1}},
       "1,1:5 2,1:4 3,1:3"},
      {"a two-tile jump", &kCorridor, 5, {{3, 1}}, "1,1:5 2,1:4 3,1:3"},
      {"a loop back past the unit is rebuilt", &kCorner, 5, {{2, 1}, {3, 1}, {1, 2}}, "1,1:5 1,2:4"},
      {"no movement left: starts again from the unit", &kCorner, 2, {{2, 1}, {3, 1}, {1, 2}}, "1,1:2 1,2:1"},
      {"an unaffordable neighbour is rebuilt", &kForestBeside, 3, {{2, 1}, {2, 2}, {1, 2}}, "1,1:3 1,2:1"},
      {"an affordable neighbour is appended",
       &kForestBeside,
       4,
       {{2, 1}, {2, 2}, {1, 2}},
       "1,1:4 2,1:3 2,2:2 1,2:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(*c.map, c.move);
    MoveCursor(c.cursor);
    EXPECT_EQ(Points(), c.points);
  }
}

TEST_F(PathArrowTest, AMovementBeyondTwentyKeepsEveryPoint) {
  std::vector<std::string> rows = {std::string(40, '#'), "#A" + std::string(37, '.') + "#",
                                   std::string(40, '#')};
  Start(rows, 30);
  std::vector<PathArrowTile> walk;
  // The unit stands at x = 1, so movement 30 ends at x = 31. The walk goes on to x = 32, whose
  // update must leave the path as it was.
  for (int x = 2; x <= 32; ++x) walk.push_back({x, 1});
  MoveCursor(walk);
  ASSERT_EQ(gMoveArrowPath.lastIndex, 30) << "the 31st step is out of reach";
  EXPECT_EQ(gMoveArrowPath.x[30], 31);
  EXPECT_EQ(gMoveArrowPath.remaining[30], 0);
  PathArrowToMoveScript();
  // The 31 points, the unit's own tile among them, make 30 steps and then the end code.
  std::vector<int> expected(30, kStepRight);
  expected.push_back(kStepEnd);
  EXPECT_EQ(Script(), expected);
}

TEST_F(PathArrowTest, TheMoveScriptSpellsEachStep) {
  const std::vector<std::string> open = {
      ".....",
      ".....",
      ".A...",
      ".....",
  };
  struct Case {
    const char* name;
    std::vector<PathArrowTile> cursor;
    std::vector<int> script;
  };
  const Case cases[] = {
      {"no move", {}, {kStepEnd}},
      {"right then up",
       {{2, 2}, {3, 2}, {3, 1}, {3, 0}},
       {kStepRight, kStepRight, kStepUp, kStepUp, kStepEnd}},
      {"down then left", {{1, 3}, {0, 3}}, {kStepDown, kStepLeft, kStepEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(open, 5);
    MoveCursor(c.cursor);
    PathArrowToMoveScript();
    EXPECT_EQ(Script(), c.script);
  }
}

TEST_F(PathArrowTest, EachPointDrawsTheTileForItsNextAndPreviousDirections) {
  const std::vector<std::string> open = {
      ".....",
      ".....",
      ".A...",
      ".....",
  };
  Start(open, 5);
  ResetSpriteLists();
  PathArrowDraw();
  EXPECT_EQ(Queued(), nullptr) << "no arrow on the unit's own tile";

  gMapScreenState.cursorX = 2;
  PathArrowUpdate();
  gMapScreenState.cursorX = 3;
  PathArrowUpdate();
  // No PathArrowUpdate follows this move. The point at (3, 1) is still expected below, so the
  // drawing has to bring the path up to the cursor itself.
  gMapScreenState.cursorY = 1;
  ResetSpriteLists();
  PathArrowDraw();
  struct Drawn {
    int x, y, tile;
  };
  // Positions are tiles times 16 less the camera: the unit at (1, 2) is drawn at (16, 32). The
  // layer lists its newest entry first and the unit heads this table, so the points are queued
  // from the path's end back to the unit.
  const Drawn expected[] = {
      {16, 32, 0x3AF0},  // the unit: next right
      {32, 32, 0x3B0C},  // next right, previous left
      {48, 32, 0x3AFE},  // next up, previous left
      {48, 16, 0x3B06},  // the end: previous down
  };
  const SpriteLayerNode* node = Queued();
  for (const Drawn& d : expected) {
    SCOPED_TRACE(testing::Message() << "point at " << d.x << ", " << d.y);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->x, d.x);
    EXPECT_EQ(node->y, d.y);
    EXPECT_EQ(node->tileBase, d.tile);
    node = Next(node);
  }
  EXPECT_EQ(node, nullptr);

  // Points scrolled out of the picture are left out.
  gMapScreenState.cameraX = 40;
  // With the camera at 40 the four points fall at x = -24, -8, 8 and 8. A 16-pixel tile at -8
  // still shows its right half, so just the first is dropped.
  ResetSpriteLists();
  PathArrowDraw();
  int drawn = 0;
  for (node = Queued(); node; node = Next(node)) ++drawn;
  EXPECT_EQ(drawn, 3) << "the unit's tile at x = -24 is skipped";
}

}  // namespace
