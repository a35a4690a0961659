// Synthetic full-screen event pictures: the ROM table of 54 records of three
// 32-bit addresses (compressed graphics, tilemap with a size header,
// 8 palette banks) and the wide picture's record of ten graphics blocks, a
// tilemap and a palette. Every picture's bytes derive from a seed, so a test
// can tell which one was loaded.
#pragma once

#include <array>
#include <cstdint>

#include "tests/harness/rom_builder.h"

namespace event_picture_rom {

constexpr int kCount = 54;
constexpr int kWideBlocks = 10;
constexpr int kGraphicsBytes = 64;  // two tiles
constexpr int kMapWidth = 3;
constexpr int kMapHeight = 2;

struct Record {
  uint32_t graphics;
  uint32_t tilemap;
  uint32_t palette;
};
using Records = std::array<Record, kCount>;

struct Wide {
  std::array<uint32_t, kWideBlocks> graphics;
  uint32_t tilemap;
  uint32_t palette;
};

// Graphics byte i = seed + i, LZ77-compressed.
uint32_t AddGraphics(RomBuilder& rom, int seed, int bytes = kGraphicsBytes);
// A width x height block with the size header; entry i = seed * 16 + i.
uint32_t AddTilemap(RomBuilder& rom, int seed, int width = kMapWidth, int height = kMapHeight);
// 128 colours: colour i = (seed * 128 + i) & 0x7FFF.
uint32_t AddPalette(RomBuilder& rom, int seed);

// Graphics byte, tilemap entry and colour a seed gives.
inline uint8_t GraphicsByte(int seed, int i) { return static_cast<uint8_t>(seed + i); }
inline uint16_t TilemapEntry(int seed, int i) { return static_cast<uint16_t>(seed * 16 + i); }
inline uint16_t Color(int seed, int i) { return static_cast<uint16_t>((seed * 128 + i) & 0x7FFF); }

void PutTable(RomBuilder& rom, uint32_t address, const Records& records);
Records PutFullTable(RomBuilder& rom, uint32_t address);  // picture id n has seed n + 1

void PutWide(RomBuilder& rom, uint32_t address, const Wide& wide);
Wide PutFullWide(RomBuilder& rom, uint32_t address, int seed = 100);  // block k has seed + k

}  // namespace event_picture_rom
