/*
 * Looks up a ROM row that names three compressed pieces and unpacks them: tiles straight into
 * VRAM, the map by way of the shared effects tile buffer into BG3's map buffer, and colours into
 * the palette buffer. LoadBattleTerrain runs all three and requests the uploads; the single
 * loaders request none. Each loader looks the row up again and does nothing when it is bad.
 */
#include "battleanim/battle_terrain.h"

#include "battleanim/efx_display.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kTerrainBg = 3;
// Tile 1023 of the block at 0x8000: 0x8000 + 1023 x 32 = 0xFFE0.
constexpr uint32_t kLastTileOfBlock = 0x0600FFE0;  // cleared after the tiles: the block's blank tile
constexpr int kTerrainTileBytes = 32;
constexpr int kTerrainMapBase = 0;
// Bytes from bank 6 to the end of the palette buffer, two per colour, so a long stream cannot
// write past it.
constexpr int kPaletteRoom = (kPaletteBufferColors - kBattleTerrainPaletteBank * kColorsPerPalette) * 2;

bool gTerrainRowLogged;

bool LeadsToCompressedData(uint32_t address) { return RomCompressedSizeAt(address) != 0; }

}  // namespace

const BattleTerrainRow* BattleTerrainRowOf(int n) {
  const BattleTerrainRow* row = nullptr;
  if (n >= 0) {
    const uint32_t at = kBattleTerrainTableAddress + static_cast<uint32_t>(n) * sizeof(BattleTerrainRow);
    row = RomData<BattleTerrainRow>(at);
  }
  if (row && LeadsToCompressedData(row->tiles) && LeadsToCompressedData(row->map) &&
      LeadsToCompressedData(row->palette)) {
    return row;
  }
  if (!gTerrainRowLogged) {
    gTerrainRowLogged = true;
    LogWarning(
        "battle terrain %d: its row does not lead to compressed data in the ROM; no background is "
        "loaded (further cases are not logged)",
        n);
  }
  return nullptr;
}

void LoadBattleTerrainTiles(int n) {
  const BattleTerrainRow* row = BattleTerrainRowOf(n);
  if (!row) return;
  DecompressBounded(ConsoleAddress<const void>(row->tiles), ConsoleAddress<void>(kBattleTerrainTilesAddress),
                    ConsoleBytesToRegionEnd(ConsoleAddress<const void>(kBattleTerrainTilesAddress)));
  // Has to follow the unpacking, which may write as far as this tile.
  FillU16(ConsoleAddress<uint16_t>(kLastTileOfBlock), kTerrainTileBytes / 2, 0);
}

void LoadBattleTerrainMap(int n) {
  const BattleTerrainRow* row = BattleTerrainRowOf(n);
  if (!row) return;
  const EfxResources& res = CurrentEfxResources();
  // The buffer is only a stopover: what it held before is lost, and the copy in BG3's map is the
  // one that counts.
  DecompressBounded(ConsoleAddress<const void>(row->map), res.bgTileBuffer, res.bgTileCapacity);
  CopyTilemapRect(reinterpret_cast<const uint16_t*>(res.bgTileBuffer), BgMapBuffer(kTerrainBg),
                  kBattleTerrainMapColumns, kBattleTerrainMapRows, kBattleTerrainPaletteBank,
                  kTerrainMapBase);
}

void LoadBattleTerrainPalette(int n) {
  const BattleTerrainRow* row = BattleTerrainRowOf(n);
  if (!row) return;
  DecompressBounded(ConsoleAddress<const void>(row->palette),
                    gPaletteBuffer + kBattleTerrainPaletteBank * kColorsPerPalette, kPaletteRoom);
}

void LoadBattleTerrain(int n) {
  // Tested up front so that a bad row leaves the backdrop colour and the upload requests alone
  // too.
  if (!BattleTerrainRowOf(n)) return;
  LoadBattleTerrainTiles(n);
  LoadBattleTerrainMap(n);
  LoadBattleTerrainPalette(n);
  gPaletteBuffer[0] = 0;  // the backdrop
  RequestBgMapUpload(1 << kTerrainBg);
  RequestPaletteUpload();
}
