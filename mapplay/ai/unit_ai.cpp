/*
 * Copies a unit's script settings from its definition, looks for a tile where a unit can stand,
 * and puts the acting unit on its destination with the map redrawn. The tile search fills the
 * shared RangeMap and MovementMap, so whatever a caller had in them is lost when the wanted tile
 * is taken.
 */
#include "mapplay/ai/unit_ai.h"

#include "mapplay/map_fade.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

void CopyAiFromUnitDefinition(MapUnit* unit, const UnitDefinition* definition) {
  unit->ai1Script = definition->ai1Script;
  unit->ai2Script = definition->ai2Script;
  // Only bits 0..2 are cleared before the OR, so higher bits already set survive: 0x000D with
  // aiByte 2 and aiExtra 1 gives 0x010A.
  unit->aiWord = static_cast<uint16_t>((unit->aiWord & ~7) | definition->aiByte | definition->aiExtra << 8);
}

bool FindNearestFreeTileForUnit(const MapUnit* unit, int x, int y, int* outX, int* outY) {
  const BattleMapGrids& g = gBattleMapGrids;
  const auto free = [](int cx, int cy) {
    const BattleMapGrids& grids = gBattleMapGrids;
    return !grids.AuxMap[cy][cx] && !grids.UnitMap[cy][cx] && !grids.HiddenMap[cy][cx];
  };
  if (x >= 0 && y >= 0 && x < g.width && y < g.height && free(x, y)) {
    *outX = x;
    *outY = y;
    return true;
  }
  GenerateRangeMapWithCosts(x, y, UnitMoveCostTable(unit));
  GenerateMovementMapIgnoringUnits(unit);
  // Rows bottom up, columns right to left; the later of equal tiles wins.
  int best = kIgnoringUnitsLimit + 1;
  for (int cy = g.height - 1; cy >= 0; --cy) {
    for (int cx = g.width - 1; cx >= 0; --cx) {
      if (g.MovementMap[cy][cx] > kReachableCost || !free(cx, cy)) continue;
      // Accepting equal distances makes ties go to the topmost row and, within it, the leftmost
      // column.
      if (g.RangeMap[cy][cx] <= best) {
        best = g.RangeMap[cy][cx];
        *outX = cx;
        *outY = cy;
      }
    }
  }
  return best <= kIgnoringUnitsLimit;
}

// The subject stands on the action's destination (its own tile when that
// lies off the map); the old picture on BG2 fades into the new one.
void AiPlaceUnitAtDestination() {
  MapUnit* unit = UnitBySlot(gActionData.subject);
  SetActiveUnitPointer(unit);
  if (!unit) return;
  int x = gActionData.destinationX;
  int y = gActionData.destinationY;
  if (x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) {
    x = unit->x;
    y = unit->y;
  }
  SetCursorTile(x, y);
  // Background 2 must be drawn before the move, while the map still has its old state; background
  // 3 follows the refresh.
  RenderMapBg2();
  MoveActiveUnitTo(x, y);
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  StartMapFade(1);
  MoveUnitEndAll();
  RefreshUnitAndFogMaps();
  ShowUnitSprite(unit);
  RefreshUnitSprites();
}
