// The battle map's interface pictures, of the test ROMs' own drawing: the
// map's interface sprite sheet with the pointing hand that menus point with
// and the corners of the map cursor, one colour for each army's units, and
// the phase banner's band, wipe and army names, and the unit window's HP
// digits. Nothing of it comes from any
// game.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/rom_builder.h"

namespace map_interface_rom {

// The units' colours: every colour but the transparent one of the map-sprite
// palette of the player's army, the enemy's, the partner army's, and of
// units that have acted, so a window shows who stands where.
constexpr uint16_t kPlayerUnitColor = Rgb(6, 12, 31);
constexpr uint16_t kEnemyUnitColor = Rgb(31, 6, 6);
constexpr uint16_t kPartnerUnitColor = Rgb(6, 28, 6);
constexpr uint16_t kActedUnitColor = Rgb(18, 18, 18);

// The hand's and the cursor's colours.
constexpr uint16_t kHandColor = Rgb(31, 29, 22);
constexpr uint16_t kCursorColor = Rgb(31, 28, 2);
// The path arrow's band.
constexpr uint16_t kPathArrowColor = Rgb(10, 29, 31);

// The hand (a 16 x 16 sprite at sprite tile 0), the cursor's corner (an
// 8 x 8 sprite at sprite tile 2, and at tile 36 for the cursor that follows
// a target selection), the markers' arrow (tile 3), the corner of the
// minimap's frame round the camera's view (tile 40) and their sprite
// palettes 0 and 1.
void PutMapInterfaceSheet(RomBuilder& rom);

// The four map-sprite palettes: the player's, the enemy's, the partner's and
// the acted units'.
void PutArmyColors(RomBuilder& rom);

// The banner of each phase: a band that reads "Player phase", "Enemy phase"
// or "Partner phase" through the readable font's reader, its colours, and
// the tiles of the wipe over the map.
void PutPhaseBanners(RomBuilder& rom);

// The unit window's HP digits, 0 to 9, in the text's plain ink, and the
// windows' tiles: the HP gauge's, in the window skin's colours, the HP
// label and the separator before the maximum, and the terrain window's
// labels and digits.
void PutHpDigits(RomBuilder& rom);

// The frames of the unit window and of the goal window, drawn from the
// window skin's tiles, the unit window's palette for each army, and the
// target windows' name tab.
void PutSideWindowFrames(RomBuilder& rom);

// The entries of a frame of the window skin's first style, `columns` x
// `rows` tiles, row by row, in palette 0: the program adds the palette the
// window takes.
std::vector<uint16_t> SkinFrameEntries(int columns, int rows);

// The path arrow's pieces (the unit's end, straights, corners and a head at
// the destination, each way) and their colours.
void PutPathArrow(RomBuilder& rom);

// The minimap's pictures: its tile set, whose tile n's top-left 4 x 4
// pixels are the piece n the minimap draws a map tile with (the plains',
// the forests' and the rest's in their colours, and the units' dots by
// army), its terrain colours and its units' colours.
constexpr uint16_t kMinimapPlainColor = Rgb(24, 22, 10);
constexpr uint16_t kMinimapForestColor = Rgb(4, 16, 6);
void PutMinimap(RomBuilder& rom);

}  // namespace map_interface_rom
