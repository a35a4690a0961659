/*
 * Fills the arena's first team slot through the save code's own functions, from unit arrays zeroed
 * except for unit 0. Both functions write slot 0.
 */
#include "tests/harness/arena_records.h"

#include <cstdint>

#include "link/link_arena_state.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"

namespace arena_records {

void PutPracticeRecords(int character, int unitClass) {
  uint8_t settings[2] = {};
  ReadLinkArenaSettings(settings);
  // Set on the settings just read, so that the other bits are written back unchanged.
  settings[0] |= kArenaSettingsRulesUnlocked;
  WriteLinkArenaSettings(settings);
  MapUnit units[kLinkArenaTeamUnits] = {};
  units[0].character = CharacterSheetOf(character);
  units[0].unitClass = ClassSheetOf(unitClass);
  units[0].level = 1;
  WriteLinkArenaTeam(0, units, "KEPT");
}

void PutPracticeTeam(int character, int unitClass, int weapon) {
  // Only an invalid block is initialised; a valid one keeps its settings.
  if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();
  MapUnit units[kLinkArenaTeamUnits] = {};
  units[0].character = CharacterSheetOf(character);
  units[0].unitClass = ClassSheetOf(unitClass);
  units[0].level = 3;
  units[0].maxHp = units[0].hp = 18;
  units[0].power = 14;
  units[0].skill = 20;
  units[0].weaponExp[0] = 31;
  // Item in the low byte, uses in the high: weapon 1 gives 0x1E01.
  units[0].items[0] = static_cast<uint16_t>(weapon | 30 << 8);
  WriteLinkArenaTeam(0, units, "KEPT");
}

}  // namespace arena_records
