/*
 * Prepares the cost table, grid and queue for a flood fill from one cell, then runs it.
 */
#include "rules/movement_map.h"

#include <cstring>

#include "engine/core/ram_layout.h"
#include "rules/flood_fill.h"
#include "rules/map_grids.h"

namespace {

constexpr int kMovementFillLimit = 120;

}  // namespace

void FillMovementFromTile(int x, int y, const int8_t* costs) {
  std::memcpy(MoveCostTable(), costs, kTerrainKinds);
  uint8_t** grid = gBattleMapGrids.MovementMap;
  FillMapGrid(grid, 0xFF);  // also makes it the working grid
  // Checked after the grid is filled, so a start off the map leaves every cell at 255.
  if (x < 0 || y < 0 || x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) return;
  gMoveFillParams.limit = kMovementFillLimit;
  gMoveFillParams.blockFlag = 0;
  gMoveFillParams.blockerId = 0;
  MoveFillQueueEntry* queue = MoveFillQueueA();
  queue[0] = {static_cast<int8_t>(x), static_cast<int8_t>(y), kMoveFillStart, 0};
  // The end mark bounds the first round to the single start cell.
  queue[1].direction = kMoveFillQueueEnd;
  grid[y][x] = 0;
  FillMoveMapFromQueue();
}
