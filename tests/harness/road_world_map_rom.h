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

// The picture, its colours and its palette map; the walking figure of
// class `classId`, in the colours of the lord's sprite bank.
void PutWorldMap(RomBuilder& rom, int classId);

}  // namespace road_world_map
