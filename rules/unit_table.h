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

// The parts of a unit record the interface reads.
struct MapUnit;
uint16_t UnitItemAt(const MapUnit* unit, int slot);  // ItemValue; 0 for an empty slot
int UnitStatusKind(const MapUnit* unit);             // status word bits 0-3
bool UnitUsesMagic(const MapUnit* unit);
int UnitCharacterDescriptionId(const MapUnit* unit);  // 0 when the character has none
int UnitClassDescriptionId(const MapUnit* unit);
int GetTotalSupportPoints(const MapUnit* unit);
