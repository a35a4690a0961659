/*
 * Keeps a route from the active unit's tile to the cursor, draws it as sprites and turns it into
 * step codes. PathArrowInit sets the start tile and movement budget in gMoveArrowPath, and drawing
 * runs PathArrowUpdate first, so the route follows the cursor before sprites are queued. An update
 * cuts the route back, adds a tile, or searches through AuxMap and MoveScriptBuffer, overwriting
 * both. PathArrowToMoveScript writes the finished route into that same buffer, so a later update
 * that searches would replace it.
 */
#include "mapplay/path_arrow.h"

#include <cstdlib>

#include "engine/core/ewram_data.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "rules/unit_table.h"

EWRAM_DATA MoveArrowPath gMoveArrowPath;

const uint16_t kArrowSpriteTable[kArrowDirections][kArrowDirections] = {
    {0x3AF0, 0x3B04, 0x3B06, 0x3B00, 0x3B02},  // next: none
    {0x3AF0, 0x3AF0, 0x3AF8, 0x3B0C, 0x3AFC},  // next: right
    {0x3AF2, 0x3AF8, 0x3AF2, 0x3AFA, 0x3B08},  // next: down
    {0x3AF4, 0x3B0E, 0x3AFA, 0x3AF4, 0x3AFE},  // next: left
    {0x3AF6, 0x3AFC, 0x3B0A, 0x3AFE, 0x3AF6},  // next: up
};

namespace {

constexpr uint16_t kSprite16x16[] = {1, 0x0000, 0x4000, 0};
constexpr int kUnreachedCell = 255;
// Above the 127 a signed byte can hold, so no remaining movement ever passes the cost test for
// such a tile.
constexpr int kUnaffordable = 255;
constexpr int kMaxMovementPoints = 127;

// A path that would outgrow the record, or a script that would outgrow the
// buffer, is reported once rather than every frame the cursor moves.
uint8_t sPathArrowOverflowLogged;

// One flag serves every message here: the first overflow of any kind silences the later ones.
void LogOverflowOnce(const char* what) {
  if (sPathArrowOverflowLogged) return;
  sPathArrowOverflowLogged = 1;
  LogWarning("path arrow: %s", what);
}

int PointCost(int x, int y) {
  const int terrain = TerrainAt(x, y);
  if (terrain >= kTerrainIdCount) return kUnaffordable;
  return GetMovementCostTable()[terrain];
}

// Walks the route from the start, subtracting the cost of each tile entered; the start tile costs
// nothing. With 5 points and tiles costing 1 and 2, the entries become 5, 4, 2.
void RecalculateRemaining() {
  MoveArrowPath& p = gMoveArrowPath;
  p.remaining[0] = p.movementPoints;
  for (int i = 1; i <= p.lastIndex; ++i) {
    p.remaining[i] = static_cast<int8_t>(p.remaining[i - 1] - PointCost(p.x[i], p.y[i]));
  }
}

// The start tile in x[0] and y[0] stays as PathArrowInit set it; only the points after it are
// dropped.
void ResetToStart() {
  gMoveArrowPath.lastIndex = 0;
  gMoveArrowPath.remaining[0] = gMoveArrowPath.movementPoints;
}

// False, leaving the path as it was, when the record is full.
bool AppendPoint(int x, int y) {
  MoveArrowPath& p = gMoveArrowPath;
  if (p.lastIndex + 1 >= kPathArrowMaxPoints) return false;
  const int i = ++p.lastIndex;
  p.x[i] = static_cast<int8_t>(x);
  p.y[i] = static_cast<int8_t>(y);
  p.remaining[i] = static_cast<int8_t>(p.remaining[i - 1] - PointCost(x, y));
  return true;
}

// Appends the steps of the move script buffer; false when they overflow.
bool AppendSteps() {
  const uint8_t* script = gBattleMapGrids.MoveScriptBuffer;
  for (int n = 0; n < kMovePathBytes; ++n) {
    const MoveArrowPath& p = gMoveArrowPath;
    // Each step counts from the point appended last, so the codes extend the route from its
    // current end.
    int x = p.x[p.lastIndex];
    int y = p.y[p.lastIndex];
    switch (script[n]) {
      case kStepLeft: --x; break;
      case kStepRight: ++x; break;
      case kStepDown: ++y; break;
      case kStepUp: --y; break;
      case kStepEnd: return true;
      default: continue;
    }
    if (!AppendPoint(x, y)) return false;
  }
  return true;
}

// Leaves AuxMap as the working map, filled from the given tile; MovementMap, which tells whether
// the cursor is in range, is a separate grid.
void FillFrom(int x, int y, int movement) {
  SetWorkingMap(gBattleMapGrids.AuxMap);
  GenerateUnitMovementMapFrom(ActiveUnit(), x, y, movement);
}

// Drops the drawn route and searches from the start tile with the full movement. When the steps
// overflow, the points that fitted stay.
void PathArrowRebuild() {
  MoveArrowPath& p = gMoveArrowPath;
  if (p.lastIndex > 0) ResetToStart();
  FillFrom(p.x[0], p.y[0], p.movementPoints);
  BuildMovementPath(gMapScreenState.cursorX, gMapScreenState.cursorY, gBattleMapGrids.MoveScriptBuffer);
  if (!AppendSteps()) LogOverflowOnce("a shortest path outgrows the record; cut short");
}

bool PathVisitsATileTwice() {
  const MoveArrowPath& p = gMoveArrowPath;
  for (int i = 0; i < p.lastIndex; ++i) {
    for (int j = i + 1; j <= p.lastIndex; ++j) {
      if (p.x[i] == p.x[j] && p.y[i] == p.y[j]) return true;
    }
  }
  return false;
}

// Gives the index used in the sprite table; x is compared before y, and equal points give 0. From
// (3,4) to (3,5) the result is 2, down.
int DirectionBetween(int fromX, int fromY, int toX, int toY) {
  if (toX > fromX) return 1;
  if (toY > fromY) return 2;
  if (toX < fromX) return 3;
  if (toY < fromY) return 4;
  return 0;
}

void LoadArrowGraphics() {
  constexpr uint32_t kHeaderBytes = 4;
  constexpr uint32_t kRoom = kVramBase + kVramSize - kArrowGraphicsVram;
  if (const void* graphics = RomData(kArrowGraphicsRom, kHeaderBytes)) {
    // The size is checked first because unpacking more than kRoom bytes would run past the end of
    // video memory.
    if (CompressedDataSize(graphics) <= kRoom) {
      Decompress(graphics, ConsoleAddress<void>(kArrowGraphicsVram));
    } else {
      LogWarning("path arrow: graphics larger than their video memory; not loaded");
    }
  }
  if (const void* palette = RomData(kArrowPaletteRom, kPaletteBytes)) {
    // The 16 background palettes come first, so sprite bank 3 is palette 19 overall.
    LoadPaletteData(palette, (16 + kArrowPaletteBank) * kPaletteBytes, kPaletteBytes);
  }
}

}  // namespace

void PathArrowInit(int keep) {
  LoadArrowGraphics();
  // The kept route still needs its graphics loaded, but its points and budget must not be reset.
  if (keep) return;
  MoveArrowPath& p = gMoveArrowPath;
  const MapUnit* unit = ActiveUnit();
  if (!unit) return;
  const int movement = unit->unitClass ? unit->unitClass->movement : 0;
  int points = movement + unit->moveBonus - gActionData.movementSpent;
  // The budget is stored in a signed byte, so it is held to 0 through 127. Movement 5, bonus 2 and
  // 3 already spent give 4.
  if (points > kMaxMovementPoints) points = kMaxMovementPoints;
  if (points < 0) points = 0;
  p.movementPoints = static_cast<int8_t>(points);
  p.lastIndex = 0;
  p.x[0] = static_cast<int8_t>(unit->x);
  p.y[0] = static_cast<int8_t>(unit->y);
  p.remaining[0] = p.movementPoints;
  p.lastCursorX = -1;
  p.lastCursorY = -1;
  PathArrowUpdate();
}

void PathArrowUpdate() {
  MoveArrowPath& p = gMoveArrowPath;
  const int cx = gMapScreenState.cursorX;
  const int cy = gMapScreenState.cursorY;
  if (cx == p.lastCursorX && cy == p.lastCursorY) return;
  // Stored before the range checks, so a rejected tile is not examined again until the cursor
  // moves; the route keeps its last shape meanwhile.
  p.lastCursorX = static_cast<int8_t>(cx);
  p.lastCursorY = static_cast<int8_t>(cy);
  if (p.lastIndex < 0 || cx < 0 || cy < 0 || cx >= gBattleMapGrids.width || cy >= gBattleMapGrids.height)
    return;
  if (gBattleMapGrids.MovementMap[cy][cx] == kUnreachedCell) return;

  // Returning to a tile already on the route cuts it there: with points 0 to 4 and the cursor on
  // point 2, points 3 and 4 are dropped.
  for (int k = 0; k <= p.lastIndex; ++k) {
    if (p.x[k] != cx || p.y[k] != cy) continue;
    if (k != p.lastIndex) {
      p.lastIndex = static_cast<int8_t>(k);
      RecalculateRemaining();
    }
    return;
  }

  const int lastX = p.x[p.lastIndex];
  const int lastY = p.y[p.lastIndex];
  // Only a direct neighbour of the end that the leftover movement can pay for is added without a
  // search.
  if (p.remaining[p.lastIndex] >= PointCost(cx, cy) && std::abs(cx - lastX) + std::abs(cy - lastY) == 1) {
    if (!AppendPoint(cx, cy)) {
      LogOverflowOnce("the path outgrows the record; rebuilt");
      PathArrowRebuild();
    }
    return;
  }

  // With nothing left at the end, the search starts over from the unit's tile with the full
  // budget.
  if (p.remaining[p.lastIndex] == 0 && p.lastIndex > 0) ResetToStart();
  FillFrom(p.x[p.lastIndex], p.y[p.lastIndex], p.remaining[p.lastIndex]);
  if (gBattleMapGrids.AuxMap[cy][cx] == kUnreachedCell) {
    PathArrowRebuild();
    return;
  }
  BuildMovementPath(cx, cy, gBattleMapGrids.MoveScriptBuffer);
  if (!AppendSteps()) {
    LogOverflowOnce("the path outgrows the record; rebuilt");
    PathArrowRebuild();
    return;
  }
  // An extension searched from the end may cross the route already drawn; a rebuild from the start
  // replaces such a loop.
  if (PathVisitsATileTwice()) PathArrowRebuild();
}

void PathArrowDraw() {
  PathArrowUpdate();
  const MoveArrowPath& p = gMoveArrowPath;
  if (p.lastIndex < 1) return;
  for (int i = p.lastIndex; i >= 0; --i) {
    const int sx = p.x[i] * 16 - gMapScreenState.cameraX;
    const int sy = p.y[i] * 16 - gMapScreenState.cameraY;
    // A 16-pixel sprite at -15 still shows one pixel on the 240 by 160 screen, so only points
    // wholly outside are skipped.
    if (sy < -15 || sy > 159 || sx < -15 || sx > 239) continue;
    const int next = i < p.lastIndex ? DirectionBetween(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]) : 0;
    // Points backwards, to the tile the route came from. In the middle of a straight run to the
    // right, next is 1 and previous is 3, which picks 0x3B0C.
    const int previous = i > 0 ? DirectionBetween(p.x[i], p.y[i], p.x[i - 1], p.y[i - 1]) : 0;
    QueueSprite(kArrowSpriteLayer, sx, sy, kSprite16x16, kArrowSpriteTable[next][previous]);
  }
}

// Writes one code for each pair of neighbouring points, then the end code. Points (2,2), (3,2),
// (3,3) give right, down, end; a route of only the start tile gives just the end code. The length
// check keeps the last byte free for it.
void PathArrowToMoveScript() {
  const MoveArrowPath& p = gMoveArrowPath;
  uint8_t* script = gBattleMapGrids.MoveScriptBuffer;
  int n = 0;
  for (int i = 0; i < p.lastIndex; ++i) {
    // A hand-drawn path of cheap tiles can be longer than the buffer holds.
    if (n == kMoveScriptBufferSize - 1) {
      LogOverflowOnce("the path is longer than the move script buffer; cut short");
      break;
    }
    uint8_t code;
    if (p.x[i + 1] < p.x[i]) {
      code = kStepLeft;
    } else if (p.x[i + 1] > p.x[i]) {
      code = kStepRight;
    } else if (p.y[i + 1] < p.y[i]) {
      code = kStepUp;
    } else {
      code = kStepDown;
    }
    script[n++] = code;
  }
  script[n] = kStepEnd;
}
