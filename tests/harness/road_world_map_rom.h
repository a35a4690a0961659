// The road's world map: a plain country for the pass before chapter 0 and
// the lord's walking figure on it. Made up for the tests; no data of any
// real cartridge.
#pragma once

#include <cstdint>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rules_rom.h"

namespace road_world_map {

// The country's colours: grass, its darker tufts, and a river.
constexpr uint16_t kGrass = Rgb(9, 23, 7);
constexpr uint16_t kRiver = Rgb(5, 8, 27);

// The picture, its colours and its palette map, and the walking figure of
// class `classId` (the lord's); returns the story script of the pass over
// it: the map fades in, the lord walks to node 0 from the left, stands a
// moment, the map fades out and the scene asks to leave.
uint32_t PutWorldMapPass(RomBuilder& rom, int classId);

// What the free cursor's displays draw with, which the pass above does not
// show: the node icons' and the cursor's sprites and colours, the location
// window's frame, labels, digits and shop icons, the minimap's miniature
// of the country with its marks, and the lord status window's labels,
// colours and frame pieces (the field menu's Status).
void PutFreeCursorDisplays(RomBuilder& rom);

// The words of the free cursor's world map, where the ROM has none yet: the
// shown nodes' names, the world-map menu's and the node menu's items and
// their help, and the base's item screen's headings.
void PutWorldMapWords(RulesRom& rom);

// How far left of his node the lord starts, and his walk's frames.
constexpr uint16_t kLordWalk = 48;
constexpr uint16_t kLordWalkFrames = 60;

}  // namespace road_world_map
