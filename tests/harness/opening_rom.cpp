#include "tests/harness/opening_rom.h"

#include <cstdlib>
#include <vector>

#include "tests/harness/encoders.h"

namespace opening_rom {

namespace {

constexpr uint32_t kFirstRowTiles = 0x08B6A550;
constexpr uint32_t kLastRowTiles = 0x08B85C4C;
constexpr uint32_t kFirstRowMap = 0x08B6A97C;
constexpr uint32_t kLastRowMap = 0x08B8607C;

std::vector<uint8_t> RowTiles(int row) {
  return EncodeLz77(std::vector<uint8_t>(kRowTileBytes, RowTileByte(row)));
}

std::vector<uint8_t> RowMap(int row) {
  std::vector<uint8_t> bytes;
  for (int column = 0; column < kRowMapEntries; ++column) {
    const uint16_t entry = RowMapEntry(row, column);
    bytes.push_back(static_cast<uint8_t>(entry));
    bytes.push_back(static_cast<uint8_t>(entry >> 8));
  }
  return bytes;
}

std::vector<uint8_t> Page(int page) {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 32; ++column) {
      const uint16_t entry = PageEntry(page, column);
      bytes.push_back(static_cast<uint8_t>(entry));
      bytes.push_back(static_cast<uint8_t>(entry >> 8));
    }
  }
  return EncodeLz77(bytes);
}

}  // namespace

void PutBackdropTables(RomBuilder& rom, uint32_t tilesTable, uint32_t mapsTable) {
  // Index i of the tables is row 99 - i.
  for (int index = 0; index < kRows; ++index) {
    const int row = kRows - 1 - index;
    uint32_t tiles = 0;
    uint32_t map = 0;
    if (index == 0) {
      tiles = kFirstRowTiles;
      map = kFirstRowMap;
    } else if (index == kRows - 1) {
      tiles = kLastRowTiles;
      map = kLastRowMap;
    }
    if (tiles) {
      rom.PutBytes(tiles, RowTiles(row));
      rom.PutBytes(map, RowMap(row));
    } else {
      tiles = rom.Add(RowTiles(row));
      map = rom.Add(RowMap(row));
    }
    rom.Put32(tilesTable + 4 * static_cast<uint32_t>(index), tiles);
    rom.Put32(mapsTable + 4 * static_cast<uint32_t>(index), map);
  }
}

void PutBackdropPicture(RomBuilder& rom, const std::vector<std::vector<uint8_t>>& rows) {
  const uint32_t tilesTable = rom.Allocate(4 * kRows);
  // A word that is no ROM address between the lists: the last rows' tiles
  // and the first rows' maps do not read as one more list of pictures.
  rom.Put32(rom.Allocate(4), 0xFFFFFFFF);
  const uint32_t mapsTable = rom.Allocate(4 * kRows);
  const std::vector<uint8_t> map(2 * kRowMapEntries, 0);
  // Index i of the tables is row 99 - i, counted from the picture's foot:
  // the picture's i-th row from the top.
  for (int index = 0; index < kRows; ++index) {
    const std::vector<uint8_t> tiles = EncodeLz77(rows[static_cast<size_t>(index)]);
    uint32_t tilesAt = 0, mapAt = 0;
    if (index == 0 || index == kRows - 1) {
      tilesAt = index == 0 ? kFirstRowTiles : kLastRowTiles;
      mapAt = index == 0 ? kFirstRowMap : kLastRowMap;
      if (tilesAt + tiles.size() > mapAt) std::abort();
      rom.PutBytes(tilesAt, tiles);
      rom.PutBytes(mapAt, map);
    } else {
      tilesAt = rom.Add(tiles);
      mapAt = rom.Add(map);
    }
    rom.Put32(tilesTable + 4 * static_cast<uint32_t>(index), tilesAt);
    rom.Put32(mapsTable + 4 * static_cast<uint32_t>(index), mapAt);
  }
}

void PutOpeningPictures(RomBuilder& rom) {
  rom.Put16Run(0x08B860B8, 128, kBackdropColor);
  for (const uint32_t colors : {0x08B36028u, 0x08B3D6D8u, 0x08B4077Cu, 0x08B436B0u})
    rom.Put16Run(colors, 176, kPictureColor);
  // Scene A's pages: its second picture in pages 0 and 1, its first in page 2.
  rom.PutBytes(0x08B35C14, Page(0));
  rom.PutBytes(0x08B35F34, Page(1));
  rom.PutBytes(0x08B30410, Page(2));
  for (const uint32_t layout :
       {0x08B18258u, 0x08B18278u, 0x08B182A6u, 0x08B182E6u, 0x08B18318u, 0x08B18350u}) {
    rom.Put16(layout, 1);
    rom.Put16(layout + 2, 0x0000);
    rom.Put16(layout + 4, 0xC000);
    rom.Put16(layout + 6, 0);
  }
  // Scene 2's four portraits.
  const uint32_t sheets[4][2] = {
      {0x08B51E10, 0x08B5241C}, {0x08B53290, 0x08B53928}, {0x08B52838, 0x08B52EB8}, {0x08B53DC4, 0x08B54480}};
  for (int slot = 0; slot < 4; ++slot)
    for (int sheet = 0; sheet < 2; ++sheet)
      rom.PutBytes(sheets[slot][sheet], EncodeLz77(std::vector<uint8_t>(0xF00, SheetByte(2, slot, sheet))));
}

}  // namespace opening_rom
