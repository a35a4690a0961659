// The movement path arrow: while the player picks a destination, a row of
// arrow sprites shows the path the selected unit will walk. The path follows
// the cursor a tile at a time while the unit can afford it and is otherwise
// rebuilt as a shortest path; once confirmed it becomes the move script.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

// Enough points for any movement a signed byte holds, plus the unit's tile.
constexpr int kPathArrowMaxPoints = 128;

struct MoveArrowPath {
  int8_t lastCursorX;  // -1, -1 forces an update
  int8_t lastCursorY;
  int8_t movementPoints;  // class movement + bonus - movement already spent
  int8_t lastIndex;       // -1 when empty
  int8_t x[kPathArrowMaxPoints];
  int8_t y[kPathArrowMaxPoints];
  int8_t remaining[kPathArrowMaxPoints];  // movement left on arrival
  // Set by a unit coming back from its action menu: the next start of the
  // destination choice shows the route the player drew, not a new one.
  uint8_t keepOnNextStart;
};
extern MoveArrowPath gMoveArrowPath;

// Arrow sprite tiles by the direction to the next point (row) and to the
// previous point (column): 0 none, 1 right, 2 down, 3 left, 4 up.
constexpr int kArrowDirections = 5;
extern const uint16_t kArrowSpriteTable[kArrowDirections][kArrowDirections];
constexpr int kArrowSpriteLayer = 11;
constexpr uint32_t kArrowGraphicsRom = 0x08A94610;
constexpr uint32_t kArrowGraphicsVram = ObjTileAddress(0x2F0);
constexpr uint32_t kArrowPaletteRom = 0x08A94848;
constexpr int kArrowPaletteBank = 3;

void PathArrowInit(int keep);  // graphics; keep 0 also starts a new path from the active unit
void PathArrowUpdate();        // follows the cursor
void PathArrowDraw();          // PathArrowUpdate, then queues the arrow's sprites
void PathArrowToMoveScript();  // the path as step codes into the move script buffer
