// Synthetic data of the opening, placed at the ROM addresses it reads:
// the backdrop's two row tables with rows of known values, a few pictures,
// pages and palettes of one value each. No data of any real cartridge is used.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/harness/rom_builder.h"

namespace opening_rom {

constexpr int kRows = 100;
constexpr int kRowMapEntries = 30;

// Row r's tiles are 960 bytes of RowTileByte(r); its map entries are
// RowMapEntry(r, column) (the opening keeps only their top 6 bits).
constexpr uint8_t RowTileByte(int row) { return static_cast<uint8_t>(0x40 + row); }
constexpr uint16_t RowMapEntry(int row, int column) {
  return static_cast<uint16_t>((row % 16) << 12 | (row % 2) << 10 | (column * 7 + row) % 0x400);
}

// Where the tables go unless a test asks otherwise.
constexpr uint32_t kTilesTable = 0x08300000;
constexpr uint32_t kMapsTable = 0x08300400;

// The two tables, their first and last rows at the fixed addresses the
// opening's finder looks for, the others in free space.
void PutBackdropTables(RomBuilder& rom, uint32_t tilesTable = kTilesTable, uint32_t mapsTable = kMapsTable);

// The same tables for a picture of the tests' own: `rows` holds the 100 rows'
// tiles top row first (30 four-bit tiles each, 960 bytes), shown in palette
// 0; the tables go in free space.
constexpr int kRowTileBytes = 30 * 32;
void PutBackdropPicture(RomBuilder& rom, const std::vector<std::vector<uint8_t>>& rows);

// The backdrop's colours (palettes 0-7) are all kBackdropColor; every
// 176-colour picture palette is kPictureColor; each wipe-scene page is
// 20 rows of PageEntry(page, column).
constexpr uint16_t kBackdropColor = 0x1234;
constexpr uint16_t kPictureColor = 0x0421;
constexpr uint16_t PageEntry(int page, int column) {
  return static_cast<uint16_t>(0x100 * (page + 1) + column);
}
// The text scenes' plate layouts are one 64 x 64 sprite each (the frame,
// and each of the five window shapes); the portrait sheets of scene n,
// slot s are 0xF00 bytes of SheetByte(n, s, sheet 0 or 1).
constexpr uint8_t SheetByte(int scene, int slot, int sheet) {
  return static_cast<uint8_t>(scene << 4 | slot << 1 | sheet);
}
void PutOpeningPictures(RomBuilder& rom);

}  // namespace opening_rom
