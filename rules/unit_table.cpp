#include "rules/unit_table.h"

#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kCharacterSheets = 0x08F00000;

}  // namespace

// NOT BUILT YET: the unit table; only the character records are reached.
const CharacterSheet* CharacterSheetOf(int character) {
  if (character <= 0) return nullptr;
  return ConsoleAddress<const CharacterSheet>(kCharacterSheets + sizeof(CharacterSheet) * (character - 1));
}

// NOT BUILT YET: unit records; every unit reads as empty.
uint16_t UnitItemAt(const MapUnit*, int) { return 0; }
int UnitStatusKind(const MapUnit*) { return 0; }
bool UnitUsesMagic(const MapUnit*) { return false; }
int UnitCharacterDescriptionId(const MapUnit*) { return 0; }
int UnitClassDescriptionId(const MapUnit*) { return 0; }
int GetTotalSupportPoints(const MapUnit*) { return 0; }
