// The road's world map: a plain country for the pass before chapter 0 and
// the lord's walking figure on it. Made up for the tests; no data of any
// real cartridge.
#pragma once

#include <cstdint>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/rom_builder.h"

namespace road_world_map {

// The country's colours: grass, its darker tufts, and a river.
constexpr uint16_t kGrass = Rgb(9, 23, 7);
constexpr uint16_t kRiver = Rgb(5, 8, 27);

// The picture, its colours and its palette map, and the walking figure of
// class `classId` (the lord's); returns the story script of the pass over
// it: the map fades in, the lord walks to node 0 from the left, stands a
// moment, the map fades out and the scene asks to leave.
uint32_t PutWorldMapPass(RomBuilder& rom, int classId);

// How far left of his node the lord starts, and his walk's frames.
constexpr uint16_t kLordWalk = 48;
constexpr uint16_t kLordWalkFrames = 60;

}  // namespace road_world_map
