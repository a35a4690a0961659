// Tiny world-map class animations in a synthetic ROM: for each class given,
// a class sheet whose map sprite is a 16 x 16 one with pictures, and at the
// class's world-map addresses a walking animation file of five animations
// (the four walks and the standing pose) and compressed walking graphics.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/harness/rules_rom.h"

namespace world_map_units_rom {

constexpr uint32_t kMapSpriteTable = 0x08200000;
constexpr int kAnimationCount = 5;
constexpr int kFrameDuration = 4;
constexpr int kTilesPerFrame = 4;  // one 16 x 16 sprite
constexpr int kGraphicsTiles = kAnimationCount * kTilesPerFrame;

// Animation a loops one frame: a 16 x 16 sprite at (-8, -16) whose tiles are
// source tiles 4 a .. 4 a + 3.
// Byte i of source tile t of class c: c + t (so classes and tiles differ).
uint8_t GraphicsByte(int classId, int tile);

// Walk 0 of the far class reads source tiles 270..273, past a slot's
// graphics buffer; the oversized class's graphics decompress to one byte
// more than the buffer holds.
constexpr int kFarTile = 270;

// At the class's world-map addresses: the walking animation file and the
// compressed graphics, `tiles` holding each animation's 16 x 16 frame as
// four tiles (upper left, upper right, lower left, lower right).
void PutWalkingFigure(RomBuilder& rom, int classId, const std::vector<uint8_t>& tiles);

// Classes, their animations and graphics; then installs the ROM and builds
// the map-sprite table.
void Install(RulesRom& rom, std::initializer_list<int> classes, int farClass = 0, int oversizedClass = 0);

}  // namespace world_map_units_rom
