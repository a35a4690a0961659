#include "tests/harness/arena_records.h"

#include <cstdint>

#include "link/link_arena_state.h"
#include "rules/save/link_arena_save.h"
#include "rules/unit_table.h"

namespace arena_records {

void PutPracticeRecords(int character, int unitClass) {
  uint8_t settings[2] = {};
  ReadLinkArenaSettings(settings);
  settings[0] |= kArenaSettingsRulesUnlocked;
  WriteLinkArenaSettings(settings);
  MapUnit units[kLinkArenaTeamUnits] = {};
  units[0].character = CharacterSheetOf(character);
  units[0].unitClass = ClassSheetOf(unitClass);
  units[0].level = 1;
  WriteLinkArenaTeam(0, units, "KEPT");
}

}  // namespace arena_records
