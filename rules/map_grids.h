// The chapter's map: the metatile map decompressed from the chapter's data,
// the tile configuration that turns metatiles into tile entries and terrain,
// the seven byte grids the rules work on, map changes, the terrain tables,
// and the rebuilding of the unit and fog grids.
#pragma once

#include <cstdint>

// Every grid has fixed storage for the largest map: saved coordinates have
// six bits, so 64 x 64 cells. Rows -4..height+3 and columns -1..width exist.
constexpr int kMaxMapSide = 64;
constexpr int kGridMarginRows = 4;
constexpr int kGridRows = kMaxMapSide + 2 * kGridMarginRows;  // 72
constexpr int kGridStride = kMaxMapSide + 2;                  // bytes per row at the largest width
constexpr int kGridBytes = kGridRows * kGridStride;

constexpr int kMoveScriptBufferSize = 72;

// The battle map: its size and the row-pointer handles of the seven grids
// (each points at the fifth entry of its row table, so handle[-4] is valid).
struct BattleMapGrids {
  int16_t width;
  int16_t height;
  uint8_t** UnitMap;      // unit id standing there, 0 none
  uint8_t** TerrainMap;   // terrain id 0..64
  uint8_t** MovementMap;  // movement cost reached, 255 unreached
  uint8_t** RangeMap;     // nonzero inside the shown range
  uint8_t** FogMap;       // visibility count, 0 under fog
  uint8_t** HiddenMap;    // bit 0 hidden enemy, bit 1 hidden tile object
  uint8_t** AuxMap;       // working grid of the computer players
  uint8_t MoveScriptBuffer[kMoveScriptBufferSize];
};
extern BattleMapGrids gBattleMapGrids;

// Hidden-grid bits.
constexpr uint8_t kHiddenEnemy = 0x1;
constexpr uint8_t kHiddenTileObject = 0x2;

// The metatile map: height + 1 rows of width 16-bit metatile values
// (metatile number * 4); the last row is zeros.
extern uint16_t** gMetatileMap;

// Decompressed tile configuration: four tile-map entries per metatile at
// byte value * 2, and from byte 0x2000 one terrain id per metatile number.
constexpr int kTileConfigTerrainOffset = 0x2000;
constexpr int kTileConfigCapacity = 0x2400;
const uint8_t* GetTileConfigBuffer();
int GetTileConfigSize();  // bytes the current configuration holds
// Bounded reads of the configuration, shared with the port's map views:
// anything past the configuration reads as 0.
uint16_t TileConfigEntry(int metatileValue, int corner);  // corner 0..3: TL, TR, BL, BR
int TileConfigTerrain(int metatileValue);

// A map-change record of the ROM (12 bytes); a list ends at an id with bit 7.
struct MapChangeRecord {
  int8_t id;
  uint8_t x;
  uint8_t y;
  uint8_t width;
  uint8_t height;
  uint8_t unused5[3];
  uint32_t data;  // ROM address of width * height metatile values, 0 = unchanged
};
static_assert(sizeof(MapChangeRecord) == 12);

// Loading and rebuilding.
void InitChapterMap(int chapter);
void LoadChapterTileset(int chapter);
void ApplyChapterMapPalette();
void ReloadChapterMapLayout();
void ReloadMapAfterChange(int chapter);
void FillMapGrid(uint8_t** grid, int value);  // every byte, then the working grid
void SetWorkingMap(uint8_t** grid);
void BuildTerrainMap();
int TerrainAtMetatile(int x, int y);
int TerrainAt(int x, int y);  // the terrain grid; 0 off the map

// Map changes.
void ApplyMapChange(int id);
void UndoMapChange(int id);
const MapChangeRecord* GetMapChangeRecord(int id);
int GetMapChangeIdAt(int x, int y);  // the last record containing (x, y), or -1

// The unit, fog and hidden grids from the units and light sources.
void RefreshUnitAndFogMaps();

// Terrain tables of the ROM.
constexpr uint32_t kTerrainNameTable = 0x08F09610;  // 16-bit MessageIds
constexpr uint32_t kTerrainHealTable = 0x08F089E0;  // signed percent
constexpr uint32_t kTerrainCureTable = 0x08F08A21;  // nonzero cures status
constexpr int kTerrainIdCount = 65;
int TerrainNameText(int terrain);
int TerrainHealPercent(int terrain);
bool TerrainCuresStatus(int terrain);

// The trap phase rebuilds the grids as the enemy phase would.
void RefreshUnitAndFogMapsAsPhase(int phase);
