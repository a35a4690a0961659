#include "rules/map_grids.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA BattleMapGrids gBattleMapGrids;
EWRAM_DATA uint16_t** gMetatileMap;

// NOT BUILT YET: the chapter map, its grids and map changes.
const uint8_t* GetTileConfigBuffer() { return nullptr; }
int GetTileConfigSize() { return 0; }
uint16_t TileConfigEntry(int, int) { return 0; }
int TileConfigTerrain(int) { return 0; }
void InitChapterMap(int) {}
void LoadChapterTileset(int) {}
void ApplyChapterMapPalette() {}
void ReloadChapterMapLayout() {}
void ReloadMapAfterChange(int) {}
void FillMapGrid(uint8_t**, int) {}
void SetWorkingMap(uint8_t**) {}
void BuildTerrainMap() {}
int TerrainAtMetatile(int, int) { return 0; }
int TerrainAt(int, int) { return 0; }
void ApplyMapChange(int) {}
void UndoMapChange(int) {}
const MapChangeRecord* GetMapChangeRecord(int) { return nullptr; }
int GetMapChangeIdAt(int, int) { return -1; }
void RefreshUnitAndFogMaps() {}
// NOT BUILT YET: range painting on the working grid.
void MapAddInRange(int, int, int, int) {}
int TerrainNameText(int) { return 0; }
int TerrainHealPercent(int) { return 0; }
bool TerrainCuresStatus(int) { return false; }
