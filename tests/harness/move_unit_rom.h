// Synthetic walking graphics for the moving units: the ROM table of two
// 32-bit addresses per class id, compressed graphics and one animation file
// whose animation n shows frame n, so a test can tell which animation a
// sprite plays from the tile its sprite list names. A second kind of table
// is for the eye: every animation covers the unit's cell with one picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/harness/rom_builder.h"

namespace move_unit_rom {

constexpr int kRecordCount = 128;  // class ids 0..127
constexpr int kAnimationCount = 16;

struct Record {
  uint32_t graphics;   // 0: none
  uint32_t animation;  // 0: none
};
using Records = std::array<Record, kRecordCount>;

// Animation n: frame n forever; frame n is one 8 x 8 sprite whose third
// attribute is n.
std::vector<uint8_t> AnimationFile();
uint32_t AddAnimationFile(RomBuilder& rom);

// `bytes` of graphics, byte i = seed + i, LZ77-compressed; returns the address.
uint32_t AddGraphics(RomBuilder& rom, int seed, int bytes = 0x400);

void PutTable(RomBuilder& rom, uint32_t address, const Records& records);

// Every class 1..127 with graphics (seed = class id) and the animation file;
// entry 0 without. Returns the records written.
Records PutFullTable(RomBuilder& rom, uint32_t address);

// Every animation: one 16 x 16 sprite from the graphics' first four tiles,
// over the 16 x 16 cell of the unit it draws.
std::vector<uint8_t> CellAnimationFile();

// Every animation: one sprite of the size kind (0: 16 x 16, 1: 16 x 32,
// 2: 32 x 32) standing on the unit's cell as a map sprite of that size
// does: a taller one grows up from the cell, a wider one 8 pixels to each
// side.
std::vector<uint8_t> SizedCellAnimationFile(int sizeKind);

// Every class 1..127 with the same 16 x 16 picture, all of it colour
// `colour` (1..15), and the cell animation file; entry 0 without. A window
// shows a moving unit as a square of that colour where it stands.
Records PutSolidCellTable(RomBuilder& rom, uint32_t address, int colour);

// The same with a round figure for the eye: a disc of colour `colour`
// about the cell's middle, kFigureRadius pixels out, whole to its middle.
constexpr double kFigureRadius = 6.5;
Records PutFigureCellTable(RomBuilder& rom, uint32_t address, int colour);

}  // namespace move_unit_rom
