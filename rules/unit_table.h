// Units, characters and classes.
#pragma once

#include <cstdint>

// A character's record in the ROM (52 bytes).
struct CharacterSheet {
  uint16_t nameTextId;
  uint8_t unknown2[2];
  uint8_t number;
  uint8_t rest[47];
};
static_assert(sizeof(CharacterSheet) == 52);

const CharacterSheet* CharacterSheetOf(int character);  // null for 0 or below
