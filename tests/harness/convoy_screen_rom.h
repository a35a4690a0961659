// Pictures and words of our own for the convoy screen that a unit's Convoy
// command opens on the main road: the preparations' window and frame
// pictures it shares with the item screens, and its ticker lines, labels
// and count caption in English (the convoy's name and the refusal notice
// are the preparation screens' words). Nothing of it comes from a game.
#pragma once

#include "tests/harness/rules_rom.h"

namespace convoy_screen_rom {

void PutConvoyScreenPictures(RulesRom& rom);

}  // namespace convoy_screen_rom
