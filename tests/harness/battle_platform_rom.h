// Writes a synthetic battle platform table for tests: each row's name, LZ77
// tiles and 16-colour palette, with rows 0, 1 and 114 at the addresses the
// program recognises the table by, and the layouts' tile maps at their ROM
// addresses. No data of any real cartridge is ever used.
#pragma once

#include <cstdint>
#include <vector>

class RomBuilder;

namespace platform_rom {

constexpr uint32_t kTableAddress = 0x08300000;
constexpr int kNameBytes = 16;
constexpr int kRowBytes = 28;  // name, tiles, palette and two zero words

// Row `row`'s 4 KB of tiles: byte i = row + i / 2.
std::vector<uint8_t> Tiles(int row);
// Colour i of row `row`'s palette.
uint16_t Colour(int row, int i);

// The table at `address` with its tiles and palettes, the rows named by
// `names` (115 of them).
void PutTable(RomBuilder& rom, const char* const* names, uint32_t address = kTableAddress,
              int nameBytes = kNameBytes, int rowBytes = kRowBytes);

// The layout maps and the quake's piece: entry n of map k is 100 k + n.
constexpr uint32_t kLayoutMaps[] = {0x087DC6FC, 0x087DC794, 0x087DC82C, 0x087DC8C4, 0x080DBCA8};
void PutMaps(RomBuilder& rom);

}  // namespace platform_rom
