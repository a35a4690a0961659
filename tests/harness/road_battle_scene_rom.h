// What the battle scene of the main road shows, drawn for a person to tell
// apart: a figure per weapon (sword, lance, axe, staff) in its army's colour,
// standing, winding up, striking and dodging; the catalogue of animations,
// their palette sets and the characters' palettes, as the program's
// start-up finder knows them; the ground the fighters stand on; and the
// scene's windows (names, HP figures and bars, the hit, damage and critical
// figures, the miss word, the experience bar and the level-up box) in the
// readable font. No data of any real cartridge is used.
#pragma once

#include <cstdint>

class RulesRom;

namespace road_battle_scene {

// The colours a figure is drawn in: its army's coat, so that a person tells
// the two sides apart (the player's on the right, the foe on the left).
constexpr uint16_t kPlayerCoat = 0x7E84;  // blue
constexpr uint16_t kEnemyCoat = 0x10DF;   // red
constexpr uint16_t kSkinColour = 0x42DE;  // faces and hands

// The animations, their tables and the foot soldiers' list of them (class
// `footClass`), the platforms under the fighters on the road's two
// terrains, and the scene's windows.
void PutBattleScene(RulesRom& rom, int footClass);

}  // namespace road_battle_scene
