/*
 * Hands the widescreen view the current battle map's size, grids, tile configuration, flags and
 * camera position.
 */
#include "rules/mapview/widescreen_map.h"

#include "engine/core/proc.h"
#include "mapplay/battle_map_main.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"

bool FillWidescreenMapFacts(WidescreenMapFacts* facts) {
  // Only this field tells whether a battle map is running: the rest is filled in and true is
  // returned either way, so the reader has to check it.
  facts->battleMapRunning = ProcFindByScript(kBattleMapMainScript) != nullptr;
  facts->width = gBattleMapGrids.width;
  facts->height = gBattleMapGrids.height;
  facts->tileConfig = GetTileConfigBuffer();
  facts->tileConfigBytes = static_cast<uint32_t>(GetTileConfigSize());
  facts->metatile = gMetatileMap;
  facts->fog = gBattleMapGrids.FogMap;
  facts->movement = gBattleMapGrids.MovementMap;
  facts->range = gBattleMapGrids.RangeMap;
  facts->mapScreenFlags = gMapScreenState.flags;
  facts->cameraX = gMapScreenState.cameraX;
  facts->cameraY = gMapScreenState.cameraY;
  facts->drawOriginX = gMapScreenState.drawOriginX;
  facts->drawOriginY = gMapScreenState.drawOriginY;
  return true;
}
