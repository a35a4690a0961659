// The main road's faces: a portrait for each of its characters (a round
// face, its own hair, its army's coat) and a small one for the windows, in
// the ROM's face table, which the program's start-up finder knows; every
// other face id shows a plain one. No data of any real cartridge is used.
#pragma once

#include <cstdint>

#include "tests/harness/attract_screen_rom.h"

class RomBuilder;

namespace road_faces {

// The portrait of the road's character n (1 to 4).
constexpr int PortraitOf(int character) { return character + 1; }

// The skin colour every face shares.
constexpr uint16_t kFaceSkin = Rgb(30, 22, 16);

void PutFaces(RomBuilder& rom);

}  // namespace road_faces
