// The full road: the main road's game with its content at the limits a
// cartridge's data can reach (names as wide as their fields, numbers at
// their most digits, lists longer than their windows, every picture sheet
// inked tile by tile), so that a screen that only goes wrong with a real
// game's fuller data goes wrong here too. It plays from power-on to the
// extras as the main road does.
// No data of any real cartridge is used.
#pragma once

#include "tests/harness/rules_rom.h"

namespace full_road {

// The main road's content, then the full road's on top of it.
void PutFullRoadContent(RulesRom& rom);

// The names, texts, numbers and lists at their limits.
void PutFullRoadData(RulesRom& rom);

// Every picture sheet and palette bank the screens load given ink and
// colours of its own.
void PutFullRoadPictures(RulesRom& rom);

}  // namespace full_road
