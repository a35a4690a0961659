/*
 * Loads a chapter's map and derives from it the byte grids that the rules read. Data runs one way:
 * the compressed map fills a buffer, the buffer is copied into the metatile map, and the tile
 * configuration turns each metatile value into a terrain id. Width and height are set first,
 * because row pointers, fills and bounds checks are computed from them. Map changes edit metatiles
 * alone, so terrain follows once BuildTerrainMap has run again. The unit, fog and hidden grids
 * come from a separate pass over traps and units, repeated whenever those have changed.
 */
#include "rules/map_grids.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/graphics/copy.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "rules/rom_address.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

EWRAM_DATA BattleMapGrids gBattleMapGrids;
EWRAM_DATA uint16_t** gMetatileMap;

namespace {

constexpr int kGridCount = 7;
// One spare byte before and after each grid: the flood fill and the range
// painters look one column left of column 0, which for row -4 is the byte
// before the grid.
constexpr int kGridStorageBytes = kGridBytes + 2;
// The decompressed map: width, height, then 16-bit values; whole words, as
// the Huffman decoder writes them.
constexpr int kMapBufferBytes = (2 + 2 * kMaxMapSide * kMaxMapSide + 3) & ~3;

constexpr uint32_t kTilesetVram = kVramBase + 0x8000;
constexpr uint32_t kTileset2Vram = kVramBase + 0xC000;
constexpr int kMapPaletteOffset = 0xC0;  // palettes 6..15
constexpr int kMapPaletteBytes = 320;

constexpr int kMapChangeListEnd = 0x80;
constexpr int kMaxMapChangeRecords = 128;

// Ability of enemies that darken the fog around them.
constexpr uint32_t kAbilityDarkens = 0x4000000;
constexpr int kDarkenRange = 10;
constexpr uint32_t kUnitFogHidden = 0x200;

struct MapStorage {
  uint8_t grids[kGridCount][kGridStorageBytes];
  uint8_t* gridRows[kGridCount][kGridRows];
  uint16_t metatiles[(kMaxMapSide + 1) * kMaxMapSide];
  uint16_t* metatileRows[kMaxMapSide + 1];
  alignas(4) uint8_t mapBuffer[kMapBufferBytes];
  alignas(4) uint8_t tileConfig[kTileConfigCapacity];
  int tileConfigSize;
};
EWRAM_DATA MapStorage gMap;

// The order is a contract: ReloadMapAfterChange rebuilds grids 0 and 1 by number and expects the
// unit and terrain grids there.
uint8_t*** GridHandleSlot(int n) {
  uint8_t*** slots[kGridCount] = {&gBattleMapGrids.UnitMap,     &gBattleMapGrids.TerrainMap,
                                  &gBattleMapGrids.MovementMap, &gBattleMapGrids.RangeMap,
                                  &gBattleMapGrids.FogMap,      &gBattleMapGrids.HiddenMap,
                                  &gBattleMapGrids.AuxMap};
  return slots[n];
}

int Width() { return gBattleMapGrids.width; }
int Height() { return gBattleMapGrids.height; }
bool OnMap(int x, int y) { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

// Bytes the data at `source` decompress to.
uint32_t UnpackedSize(const void* source) {
  // The first word holds the size in its upper 24 bits and the compression type in bits 4 to 7.
  // For raw data the size includes the header word, so a size field of 260 means 256 bytes of
  // content, and a field below 4 counts as empty.
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  const uint32_t size = header >> 8;
  if (((header >> 4) & 0xF) == kCompressionRaw) return size >= 4 ? size - 4 : 0;
  return size;
}

// Decompresses into a buffer of `capacity` bytes; data that would not fit
// are refused (only unverified data get this far).
uint32_t DecompressBounded(const void* source, void* destination, uint32_t capacity, const char* what) {
  if (!source) LogFatal("%s: the chapter has no data", what);
  // Decompress is told no capacity, so the size has to be read from the header and checked before
  // the first byte is written.
  const uint32_t size = UnpackedSize(source);
  if (size > capacity) LogFatal("%s: %u bytes do not fit in %u", what, size, capacity);
  Decompress(source, destination);
  return size;
}

// The values start two bytes in, after width and height; the buffer's 4-byte alignment keeps them
// aligned for 16-bit reads.
const uint16_t* MapDataValues() { return reinterpret_cast<const uint16_t*>(gMap.mapBuffer + 2); }

// Sets the map size on which the rest of the loading depends, so it has to run before
// BuildGridRows, FillMapGrid and BuildMetatileMap. The size is published after the checks: a 15 x
// 10 map, for example, must unpack to at least 2 + 2 * 150 = 302 bytes.
void DecompressMapAndConfig(int chapter) {
  const uint32_t mapSize =
      DecompressBounded(GetChapterMapData(chapter), gMap.mapBuffer, kMapBufferBytes, "map");
  const int width = gMap.mapBuffer[0];
  const int height = gMap.mapBuffer[1];
  if (width == 0 || height == 0 || width > kMaxMapSide || height > kMaxMapSide)
    LogFatal("map of chapter %d is %d x %d; maps are 1 to %d cells a side", chapter, width, height,
             kMaxMapSide);
  if (mapSize < static_cast<uint32_t>(2 + 2 * width * height))
    LogFatal("map of chapter %d: %u bytes are too few for %d x %d", chapter, mapSize, width, height);
  gBattleMapGrids.width = static_cast<int16_t>(width);
  gBattleMapGrids.height = static_cast<int16_t>(height);

  const ChapterInfo* info = GetChapterInfo(chapter);
  gMap.tileConfigSize = static_cast<int>(DecompressBounded(
      GetChapterAsset(info->tileConfigAsset), gMap.tileConfig, kTileConfigCapacity, "tile configuration"));
}

// Rows are packed at the current width plus 2, not at the largest stride, so the pointers go stale
// when the width changes. On a 15 x 10 map the stride is 17 and 18 rows are set up; the handle
// points at the fifth, which makes row -4 the start of the storage. The bytes themselves are not
// cleared.
void BuildGridRows(int n) {
  const int stride = Width() + 2;
  uint8_t* base = gMap.grids[n] + 1;
  for (int r = 0; r < Height() + 2 * kGridMarginRows; ++r) gMap.gridRows[n][r] = base + r * stride;
  *GridHandleSlot(n) = gMap.gridRows[n] + kGridMarginRows;
}

// Copies the values out of the buffer, so that map changes can edit them while the buffer is
// reused. Unlike the byte grids these rows have no side margin: column -1 would be the last cell
// of the row above. The extra zero row lets code read one row below the map.
void BuildMetatileMap() {
  const int width = Width();
  const int height = Height();
  for (int y = 0; y <= height; ++y) gMap.metatileRows[y] = gMap.metatiles + y * width;
  std::memcpy(gMap.metatiles, MapDataValues(), sizeof(uint16_t) * width * height);
  std::memset(gMap.metatiles + height * width, 0, sizeof(uint16_t) * width);
  gMetatileMap = gMap.metatileRows;
}

bool InFixUpSet(int terrain) { return terrain == 23 || terrain == 32 || terrain == 33 || terrain == 45; }

// The edge tiles of terrain 60 take their look from their neighbours.
void FixUpEdgeTiles() {
  constexpr int kEdgeTerrain = 60;
  constexpr int kCornerTerrain = 23;
  constexpr uint16_t kByK[] = {0x2DC, 0x2D8, 0x358};
  uint8_t** terrain = gBattleMapGrids.TerrainMap;
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) {
      if (terrain[y][x] != kEdgeTerrain) continue;
      const int up = y > 0 && InFixUpSet(terrain[y - 1][x]);
      const int left = x > 0 && InFixUpSet(terrain[y][x - 1]);
      // A corner needs terrain 23 on the left, another edge tile below that, and something other
      // than 23 above. On the bottom row y + 1 falls in the grid's margin rows, so the read stays
      // inside the storage.
      if (y > 0 && x > 0 && terrain[y][x - 1] == kCornerTerrain && terrain[y + 1][x - 1] == kEdgeTerrain &&
          terrain[y - 1][x] != kCornerTerrain) {
        gMetatileMap[y][x] = 0x35C;
        continue;
      }
      // Left alone gives k = 0 and 0x2DC, up alone gives 1 and 0x2D8, both give 2 and 0x358. With
      // neither, k is -1 and the tile keeps its look. Only the metatile is written, so the terrain
      // tests for later cells are unaffected.
      const int k = 2 * up + left - 1;
      if (k >= 0) gMetatileMap[y][x] = kByK[k];
    }
  }
}

// Map-change lists and their values lie in the ROM, or for the extra map in
// work RAM; anything reaching past its console region is not followed.
bool InConsoleMemory(const void* at, size_t size) { return at && ConsoleBytesToRegionEnd(at) >= size; }

// Calls f for each record of the current chapter's list, in order, until f
// returns true; the record it stopped at, or null.
template <typename F>
const MapChangeRecord* ForEachMapChange(F f) {
  // A chapter without a list yields null here, which the region check rejects on the first round.
  // The cap on records bounds the walk when no end marker turns up.
  const auto* list = static_cast<const MapChangeRecord*>(GetChapterMapChanges(gPlayState.chapter));
  for (int n = 0; n < kMaxMapChangeRecords; ++n) {
    const MapChangeRecord* record = list + n;
    if (!InConsoleMemory(record, sizeof *record) || (record->id & kMapChangeListEnd)) return nullptr;
    if (f(*record)) return record;
  }
  return nullptr;
}

void LoadMapPalette(int chapter) {
  // An address whose 320 bytes do not lie wholly in the ROM leaves the current palettes in place.
  const uint32_t address = GetChapterAssetAddress(GetChapterInfo(chapter)->paletteAsset);
  if (IsRomRange(address, kMapPaletteBytes))
    LoadPaletteData(WidenRomAddress<void>(address), kMapPaletteOffset, kMapPaletteBytes);
}

// Rebuilds the three grids from nothing. Vision has to be complete before the enemies are visited,
// since whether an enemy is seen is read from the fog counts; hidden tile objects come last
// because they depend on which cells ended up with a unit.
void RefreshGrids(int phase) {
  if (!gBattleMapGrids.UnitMap) return;  // no map has been loaded yet
  const bool fog = gPlayState.fogVision != 0;
  FillMapGrid(gBattleMapGrids.UnitMap, 0);
  FillMapGrid(gBattleMapGrids.HiddenMap, 0);
  // The fog grid is filled last on purpose: FillMapGrid makes its grid the working grid, and the
  // MapAddInRange calls below name no grid of their own. Without fog each cell starts at 1, so it
  // counts as visible.
  FillMapGrid(gBattleMapGrids.FogMap, fog ? 0 : 1);
  uint8_t** units = gBattleMapGrids.UnitMap;
  uint8_t** fogMap = gBattleMapGrids.FogMap;
  uint8_t** hidden = gBattleMapGrids.HiddenMap;

  for (const TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) break;
    if (entry.kind == kTrapLight) MapAddInRange(entry.x, entry.y, entry.data[0], 1);
  }

  for (int id = 1; id < 0x80; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & kUnitHidden)) continue;
    if (OnMap(unit->x, unit->y)) units[unit->y][unit->x] = static_cast<uint8_t>(id);
    if (fog) MapAddInRange(unit->x, unit->y, UnitVisionRange(unit), 1);
  }

  for (int id = 0x81; id < 0xC6; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & kUnitHidden)) continue;
    // Applied during the same pass that tests visibility, so it lowers the counts for this enemy
    // and those with higher ids; enemies already visited keep their result.
    if (UnitAbilities(unit) & kAbilityDarkens) MapAddInRange(unit->x, unit->y, kDarkenRange, -1);
    const bool onMap = OnMap(unit->x, unit->y);
    const bool unseen = fog && onMap && fogMap[unit->y][unit->x] == 0;
    // In the enemy phase even an unseen enemy goes into the unit grid, and its flag alone records
    // the fog. In other phases an unseen enemy is left out of the unit grid and marked in the
    // hidden grid instead.
    if (phase == kSideEnemy) {
      if (fog) unit->state = unseen ? unit->state | kUnitFogHidden : unit->state & ~kUnitFogHidden;
      if (onMap) units[unit->y][unit->x] = static_cast<uint8_t>(id);
    } else if (unseen) {
      hidden[unit->y][unit->x] |= kHiddenEnemy;
      unit->state |= kUnitFogHidden;
    } else {
      if (onMap) units[unit->y][unit->x] = static_cast<uint8_t>(id);
      // An enemy coming out of the fog swaps the hidden flag for the seen flag; one that was
      // already visible keeps its state.
      if (unit->state & kUnitFogHidden)
        unit->state = (unit->state & ~(kUnitFogHidden | kUnitFogSeen)) | kUnitFogSeen;
    }
  }

  for (const TrapEntry& entry : gTrapList) {
    if (entry.kind == kTrapEnd) break;
    // An unseen enemy's cell is still 0 in the unit grid outside the enemy phase, so such a cell
    // can carry both hidden bits, value 3.
    if (entry.kind == kTrapHiddenTile && OnMap(entry.x, entry.y) && units[entry.y][entry.x] == 0)
      hidden[entry.y][entry.x] |= kHiddenTileObject;
  }
}

}  // namespace

const uint8_t* GetTileConfigBuffer() { return gMap.tileConfig; }
int GetTileConfigSize() { return gMap.tileConfigSize; }

uint16_t TileConfigEntry(int metatileValue, int corner) {
  // Values are metatile numbers times 4, so doubling them gives 8 bytes per metatile. Metatile 3
  // has value 12, and its corner 2 lies at byte 12 * 2 + 4 = 28.
  const int offset = metatileValue * 2 + (corner & 3) * 2;
  if (metatileValue < 0 || offset + 2 > gMap.tileConfigSize) return 0;
  uint16_t entry;
  std::memcpy(&entry, gMap.tileConfig + offset, sizeof entry);
  return entry;
}

int TileConfigTerrain(int metatileValue) {
  // Shifting by 2 gives back the metatile number: value 12 reads byte 0x2003.
  const int offset = kTileConfigTerrainOffset + (metatileValue >> 2);
  if (metatileValue < 0 || offset >= gMap.tileConfigSize) return 0;
  return gMap.tileConfig[offset];
}

void SetWorkingMap(uint8_t** grid) { WorkingMap() = grid; }

// One memset covers the margins too, because the rows lie back to back: 18 * 17 = 306 bytes on a
// 15 x 10 map. The row pointers must already match the current size. Callers also rely on the side
// effect of switching the working grid.
void FillMapGrid(uint8_t** grid, int value) {
  std::memset(grid[-kGridMarginRows], value,
              static_cast<size_t>(Height() + 2 * kGridMarginRows) * (Width() + 2));
  SetWorkingMap(grid);
}

// A tileset the chapter lacks is skipped, which leaves whatever video memory held before.
void LoadChapterTileset(int chapter) {
  const ChapterInfo* info = GetChapterInfo(chapter);
  if (const void* tiles = GetChapterAsset(info->tilesetAsset))
    Decompress(tiles, ConsoleAddress<void>(kTilesetVram));
  if (const void* tiles = GetChapterAsset(info->tileset2Asset))
    Decompress(tiles, ConsoleAddress<void>(kTileset2Vram));
  LoadMapPalette(chapter);
}

void ApplyChapterMapPalette() { LoadMapPalette(gPlayState.chapter); }

// The metatile map must exist before ApplyMapChangeMarkers, and terrain is built after it so that
// any metatile it changes is counted. FixUpEdgeTiles reads finished terrain and therefore comes
// last.
void InitChapterMap(int chapter) {
  DecompressMapAndConfig(chapter);
  SetCameraLimitsForMap(Width(), Height());
  LoadChapterTileset(chapter);
  for (int n = 0; n < kGridCount; ++n) BuildGridRows(n);
  FillMapGrid(gBattleMapGrids.UnitMap, 0);
  FillMapGrid(gBattleMapGrids.TerrainMap, 0);
  BuildMetatileMap();
  ApplyMapChangeMarkers();
  BuildTerrainMap();
  if (chapter == 117) FixUpEdgeTiles();
}

// Rebuilds the current chapter's layout without loading tiles or palette. The grids are not
// cleared: BuildTerrainMap overwrites the terrain cells on the map, while the margins and the
// other grids keep their bytes.
void ReloadChapterMapLayout() {
  DecompressMapAndConfig(gPlayState.chapter);
  SetCameraLimitsForMap(Width(), Height());
  for (int n = 0; n < kGridCount; ++n) BuildGridRows(n);
  BuildMetatileMap();
  ApplyMapChangeMarkers();
  BuildTerrainMap();
  FixUpEdgeTiles();
}

// Rebuilds row pointers for the unit and terrain grids alone; the other five keep their old
// layout, which fits as long as the map size is unchanged. The unit grid is left empty, so
// RefreshUnitAndFogMaps has to follow before units can be found in it.
void ReloadMapAfterChange(int chapter) {
  DecompressMapAndConfig(chapter);
  SetCameraLimitsForMap(Width(), Height());
  BuildGridRows(0);
  BuildGridRows(1);
  FillMapGrid(gBattleMapGrids.UnitMap, 0);
  FillMapGrid(gBattleMapGrids.TerrainMap, 0);
  BuildMetatileMap();
  BuildTerrainMap();
}

void BuildTerrainMap() {
  uint8_t** terrain = gBattleMapGrids.TerrainMap;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x)
      terrain[y][x] = static_cast<uint8_t>(TileConfigTerrain(gMetatileMap[y][x]));
  // The loop has just overwritten every cell with its plain terrain, so the blockers must be
  // cleared again.
  ClearTerrainAtBlockers();
}

// Reads the terrain from the metatile, bypassing the terrain grid and so also the cells cleared
// for blockers; TerrainAt returns the grid's version.
int TerrainAtMetatile(int x, int y) { return OnMap(x, y) ? TileConfigTerrain(gMetatileMap[y][x]) : 0; }

int TerrainAt(int x, int y) {
  if (!gBattleMapGrids.TerrainMap || !OnMap(x, y)) return 0;
  return gBattleMapGrids.TerrainMap[y][x];
}

// The first record with the id wins. Negative ids find nothing, because such an id ends the list.
const MapChangeRecord* GetMapChangeRecord(int id) {
  return ForEachMapChange([id](const MapChangeRecord& record) { return record.id == id; });
}

int GetMapChangeIdAt(int x, int y) {
  int found = -1;
  ForEachMapChange([&](const MapChangeRecord& record) {
    if (x >= record.x && x < record.x + record.width && y >= record.y && y < record.y + record.height)
      found = record.id;
    // Returning false keeps the walk going, so where records overlap the later one overrides the
    // earlier.
    return false;
  });
  return found;
}

// Changes metatiles only; the terrain grid is stale until BuildTerrainMap runs.
void ApplyMapChange(int id) {
  const MapChangeRecord* record = GetMapChangeRecord(id);
  if (!record) return;
  const int width = record->width;
  const int height = record->height;
  const uint8_t* values = ConsoleAddress<const uint8_t>(record->data);
  // The whole block is checked before the first write, so a change is applied from complete data
  // or not at all.
  if (!InConsoleMemory(values, sizeof(uint16_t) * width * height)) return;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int x = record->x + column;
      const int y = record->y + row;
      uint16_t value;
      std::memcpy(&value, values + 2 * (row * width + column), sizeof value);
      if (value != 0 && OnMap(x, y)) gMetatileMap[y][x] = value;
    }
  }
}

// Restores the chapter's own tiles under the record by unpacking the map again. It also wipes out
// what other overlapping changes put there, and like ApplyMapChange it leaves the terrain grid
// alone.
void UndoMapChange(int id) {
  const MapChangeRecord* record = GetMapChangeRecord(id);
  if (!record) return;
  DecompressBounded(GetChapterMapData(gPlayState.chapter), gMap.mapBuffer, kMapBufferBytes, "map");
  // The buffer now holds the chapter's own map; only its size as loaded counts.
  const int mapWidth = std::min<int>(gMap.mapBuffer[0], Width());
  const int mapHeight = std::min<int>(gMap.mapBuffer[1], Height());
  for (int row = 0; row < record->height; ++row) {
    for (int column = 0; column < record->width; ++column) {
      const int x = record->x + column;
      const int y = record->y + row;
      // The row offset uses the width stored in the buffer, because that is how the unpacked
      // values are laid out.
      if (x < mapWidth && y < mapHeight) gMetatileMap[y][x] = MapDataValues()[y * gMap.mapBuffer[0] + x];
    }
  }
}

void RefreshUnitAndFogMaps() { RefreshGrids(gPlayState.phase); }
void RefreshUnitAndFogMapsAsPhase(int phase) { RefreshGrids(phase); }

int TerrainNameText(int terrain) {
  if (terrain < 0 || terrain >= kTerrainIdCount) return 0;
  uint16_t id;
  std::memcpy(&id, ConsoleAddress<const uint8_t>(kTerrainNameTable + 2 * terrain), sizeof id);
  return id;
}

int TerrainHealPercent(int terrain) {
  // The bound matters: the healing table is 65 bytes long and the cure table starts right behind
  // it, so id 65 would read a cure flag as a percentage.
  if (terrain < 0 || terrain >= kTerrainIdCount) return 0;
  return *ConsoleAddress<const int8_t>(kTerrainHealTable + terrain);
}

bool TerrainCuresStatus(int terrain) {
  if (terrain < 0 || terrain >= kTerrainIdCount) return false;
  return *ConsoleAddress<const uint8_t>(kTerrainCureTable + terrain) != 0;
}
