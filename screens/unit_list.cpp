#include "screens/unit_list.h"

#include "engine/text/font.h"
#include "port/core/memory_map.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Per page and language, a signed adjustment of each column's x.
constexpr uint32_t kColumnAdjustTable = 0x0841132C;
constexpr int kColumnAdjustPageBytes = 45;

}  // namespace

// NOT BUILT YET: the unit list's column table; no page has columns.
const UnitListPageColumn kUnitListColumns[kUnitListPages][kUnitListPageColumns] = {};

int GetLanguageTableByte(int page, int column) {
  const uint32_t at =
      kColumnAdjustTable +
      static_cast<uint32_t>(kColumnAdjustPageBytes * page + kUnitListPageColumns * TextLanguage() + column);
  const auto adjust = static_cast<int8_t>(*ConsoleAddress<const uint8_t>(at));
  return adjust + static_cast<int>(kUnitListColumns[page][column].x);
}

// NOT BUILT YET: the party leader; the first player unit present (not dead,
// benched or gone) leads, and nobody when there is none.
int GetPartyLeaderCharacter() {
  for (int id = 1; id < kSideOther; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & kUnitsAbsentMask)) return UnitCharacterNumber(unit);
  }
  return 0;
}
