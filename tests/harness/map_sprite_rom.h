// Synthetic map-sprite tables for the ROM: 107 records of {value, size kind,
// address of compressed pictures}, with the example records every copy of
// the table agrees on, and pictures whose pixels tell frames and sprites
// apart.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/harness/rom_builder.h"

namespace map_sprite_rom {

constexpr int kRecordCount = 107;

struct Record {
  uint16_t value;
  uint16_t sizeKind;
  uint32_t address;  // 0: no pictures
};

// Every record of size kind 0 without pictures, except the examples:
// id 0 kind 1, id 1 kind 0, id 11 kind 2, ids 91-93 kind 1, id 102 kind 0.
std::array<Record, kRecordCount> ExampleRecords();

// Three frames of a sprite of the size kind: byte i of frame f is
// seed + 16 f + (i mod 16), so each frame and each sprite differ.
std::vector<uint8_t> Pictures(int sizeKind, int seed);
uint8_t PictureByte(int seed, int frame, int index);

// Compressed pictures (LZ77, or raw when `raw`) in free space; returns the address.
uint32_t AddPictures(RomBuilder& rom, int sizeKind, int seed, bool raw = false);

// The table's 856 bytes at `address`.
void PutTable(RomBuilder& rom, uint32_t address, const std::array<Record, kRecordCount>& records);

// Three frames of a drawn figure of the size kind (16 x 16, 16 x 32 or
// 32 x 32), uncompressed: a ring about the picture's middle.
std::vector<uint8_t> FigureFrames(int sizeKind);

// The example records, each with pictures of its kind (seed = id), at
// `address`; returns the records written.
std::array<Record, kRecordCount> PutFullTable(RomBuilder& rom, uint32_t address);

// The same table with pictures a person can follow: each 16 x 16 sprite is
// a round figure, 12 pixels across, with an eye-hole in every frame, its
// idle frames only breathing in and out by a quarter pixel, so that a unit
// standing on the map keeps its shape. Sprites of the larger kinds keep the pictures above.
std::array<Record, kRecordCount> PutFigureTable(RomBuilder& rom, uint32_t address);

}  // namespace map_sprite_rom
