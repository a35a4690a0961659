#include "mapplay/nearest_free_tile.h"

#include <cstdlib>

#include "rules/map_grids.h"
#include "rules/unit_states.h"

namespace {

bool IsClear(int x, int y) {
  return gBattleMapGrids.UnitMap[y][x] == 0 && gBattleMapGrids.HiddenMap[y][x] == 0 &&
         gBattleMapGrids.AuxMap[y][x] == 0;
}

bool IsInside(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

}  // namespace

// NOT BUILT YET: the search by movement cost; the nearest clear enterable
// tile by steps counted straight, the later one in row order on a tie.
bool FindNearestFreeTileForUnit(const MapUnit* unit, int x, int y, int* outX, int* outY) {
  if (IsInside(x, y) && IsClear(x, y)) {
    *outX = x;
    *outY = y;
    return true;
  }
  int best = -1;
  for (int row = 0; row < gBattleMapGrids.height; ++row) {
    for (int column = 0; column < gBattleMapGrids.width; ++column) {
      if (!IsClear(column, row) || !CanUnitEnterTerrain(unit, gBattleMapGrids.TerrainMap[row][column]))
        continue;
      const int distance = std::abs(column - x) + std::abs(row - y);
      if (best >= 0 && distance > best) continue;
      best = distance;
      *outX = column;
      *outY = row;
    }
  }
  return best >= 0;
}
