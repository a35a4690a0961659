/*
 * Fills a test ROM through RomBuilder with patterned data that tests can predict. Tiles and Colour
 * compute the expected values, and PutTable stores those same values, so a test can call them
 * again to check what was loaded. PutMaps works independently of the table.
 */
#include "tests/harness/battle_platform_rom.h"

#include <cstring>
#include <iterator>

#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace platform_rom {

namespace {

constexpr int kRows = 115;
constexpr int kTileBytes = 0x1000;
constexpr int kColours = 16;
constexpr int kMapEntries = 15 * 5;

struct KnownRow {
  int row;
  uint32_t tiles;
  uint32_t palette;
};
constexpr KnownRow kKnownRows[] = {
    {0, 0x08EE0C00, 0x08EE1444},
    {1, 0x08EE1464, 0x08EE1C28},
    {114, 0x08EE7138, 0x08EF2EF8},
};

// Low byte first: row 114's colour 0 is 1824 (0x0720), stored as 0x20, 0x07.
std::vector<uint8_t> PaletteBytes(int row) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kColours; ++i) {
    const uint16_t colour = Colour(row, i);
    bytes.push_back(static_cast<uint8_t>(colour));
    bytes.push_back(static_cast<uint8_t>(colour >> 8));
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> Tiles(int row) {
  std::vector<uint8_t> bytes(kTileBytes);
  for (int i = 0; i < kTileBytes; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(row + i / 2);
  return bytes;
}

// Rows never share a colour: row 0 takes 0-15, row 1 takes 16-31, and row 114 ends at 1839, below
// the mask.
uint16_t Colour(int row, int i) { return static_cast<uint16_t>((row * kColours + i) & 0x7FFF); }

void PutTable(RomBuilder& rom, const char* const* names, uint32_t address, int nameBytes, int rowBytes) {
  for (int row = 0; row < kRows; ++row) {
    uint32_t tiles = 0;
    uint32_t palette = 0;
    for (const KnownRow& known : kKnownRows) {
      if (known.row != row) continue;
      tiles = known.tiles;
      palette = known.palette;
      rom.PutBytes(tiles, EncodeLz77(Tiles(row)));
      rom.PutBytes(palette, PaletteBytes(row));
    }
    // Zero means no known row matched, so the builder picks the addresses.
    if (tiles == 0) {
      tiles = rom.Add(EncodeLz77(Tiles(row)));
      palette = rom.Add(PaletteBytes(row));
    }
    const uint32_t at = address + static_cast<uint32_t>(row * rowBytes);
    // Clearing the whole field first leaves zeros after a shorter name.
    for (int n = 0; n < nameBytes; ++n) rom.Put8(at + static_cast<uint32_t>(n), 0);
    const char* name = names[row];
    rom.PutText(at, {name, std::strlen(name)});
    rom.Put32(at + static_cast<uint32_t>(nameBytes), tiles);
    rom.Put32(at + static_cast<uint32_t>(nameBytes) + 4, palette);
    for (int n = nameBytes + 8; n < rowBytes; ++n) rom.Put8(at + static_cast<uint32_t>(n), 0);
  }
}

void PutMaps(RomBuilder& rom) {
  for (size_t k = 0; k < std::size(kLayoutMaps); ++k) {
    for (int n = 0; n < kMapEntries; ++n) {
      // A map has 75 entries, so steps of 100 keep values distinct: map 4 ends at 474.
      rom.Put16(kLayoutMaps[k] + 2 * static_cast<uint32_t>(n), static_cast<uint16_t>(100 * k + n));
    }
  }
}

}  // namespace platform_rom
