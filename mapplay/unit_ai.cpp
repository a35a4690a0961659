#include "mapplay/unit_ai.h"

#include <initializer_list>

#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/map_sprites.h"
#include "rules/move_unit.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

void CopyAiFromUnitDefinition(MapUnit* unit, const UnitDefinition* definition) {
  unit->ai1Script = definition->ai1Script;
  unit->ai2Script = definition->ai2Script;
  unit->aiWord = static_cast<uint16_t>((unit->aiWord & ~7) | definition->aiByte | definition->aiExtra << 8);
}

// NOT BUILT YET: the flooded search; the nearest free enterable tile by
// distance stands in, ties going to the later tile in row order.
bool FindNearestFreeTileForUnit(const MapUnit* unit, int x, int y, int* outX, int* outY) {
  const BattleMapGrids& g = gBattleMapGrids;
  auto free = [](int cx, int cy) {
    const BattleMapGrids& grids = gBattleMapGrids;
    return cx >= 0 && cy >= 0 && cx < grids.width && cy < grids.height && !grids.UnitMap[cy][cx] &&
           !grids.HiddenMap[cy][cx] && !grids.AuxMap[cy][cx];
  };
  if (free(x, y)) {
    *outX = x;
    *outY = y;
    return true;
  }
  const int reach = g.width + g.height;
  for (int distance = 1; distance <= reach; ++distance) {
    bool found = false;
    for (int cy = y - distance; cy <= y + distance; ++cy) {
      const int dx = distance - (cy > y ? cy - y : y - cy);
      for (int cx : {x - dx, x + dx}) {
        if (free(cx, cy) && CanUnitEnterTerrain(unit, g.TerrainMap[cy][cx])) {
          *outX = cx;
          *outY = cy;
          found = true;
        }
        if (dx == 0) break;
      }
    }
    if (found) return true;
  }
  return false;
}

// NOT BUILT YET: the computer players' closing sequence; the action's
// subject becomes the active unit and is put back on the map at the action's
// destination (its own tile when that lies off the map).
void AiPlaceUnitAtDestination() {
  MapUnit* unit = UnitBySlot(gActionData.subject);
  if (!unit || !unit->character) return;
  SetActiveUnit(unit);
  const int x = gActionData.destinationX;
  const int y = gActionData.destinationY;
  if (x < gBattleMapGrids.width && y < gBattleMapGrids.height) {
    MoveActiveUnitTo(x, y);
  } else {
    MoveActiveUnitTo(unit->x, unit->y);
  }
  MoveUnitEndAll();
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}
