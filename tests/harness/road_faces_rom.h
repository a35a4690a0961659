// The main road's faces: a portrait for each of its characters (a round
// face, its own hair, its army's coat) and a small one for the windows, in
// the ROM's face table, which the program's start-up finder knows; every
// other face id shows a plain one, in a hair and coat no character has. No
// data of any real cartridge is used.
#pragma once

#include <cstdint>

class RomBuilder;

namespace road_faces {

// The faces' skin, the colour the portraits show most.
constexpr uint16_t kFaceSkin = 30 | 22 << 5 | 16 << 10;
// The hair of the faces that are no character's (the shopkeepers').
constexpr uint16_t kOtherFacesHair = 28 | 28 << 5 | 26 << 10;

// The portrait of the road's character n (1 to 5, the recruit the last, in
// looks of their own).
constexpr int PortraitOf(int character) { return character + 1; }

// The faces' colour entries.
enum FaceInk { kOutline = 1, kSkin = 2, kHair = 3, kEyes = 4, kCoat = 5, kMouth = 6 };

void PutFaces(RomBuilder& rom);

}  // namespace road_faces
