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
