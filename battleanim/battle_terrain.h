// The terrain background behind the two units of a battle scene: tiles, a
// 30 x 20 map on BG3 and a palette from bank 6, all from a row of the
// ROM's terrain table chosen by the set-up's background number.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

// Rows of three ROM addresses (tiles, map, palette, each compressed),
// indexed by background number - 1.
constexpr uint32_t kBattleTerrainTableAddress = 0x0899AFC8;
constexpr int kBattleTerrainPaletteBank = 6;
constexpr uint32_t kBattleTerrainTilesAddress = kVramBase + 0x8000;  // BG3's tile block
constexpr int kBattleTerrainMapColumns = 30;
constexpr int kBattleTerrainMapRows = 20;

struct BattleTerrainRow {
  uint32_t tiles;
  uint32_t map;
  uint32_t palette;
};
static_assert(sizeof(BattleTerrainRow) == 12);

// Row n, or null (logged once) when the row lies outside the ROM or one of
// its addresses does not lead to compressed data: such a row loads nothing.
const BattleTerrainRow* BattleTerrainRowOf(int n);

void LoadBattleTerrain(int n);         // tiles, map and palette; uploads requested
void LoadBattleTerrainPalette(int n);  // into the palette buffer only
void LoadBattleTerrainTiles(int n);
void LoadBattleTerrainMap(int n);
