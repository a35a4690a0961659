#include "screens/unit_list.h"

#include "engine/core/play_state.h"
#include "engine/text/font.h"
#include "flow/world_map.h"
#include "port/core/memory_map.h"
#include "port/core/not_built.h"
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

// The leader is the route's lord unless that lord is away from the field on
// a chapter of the world map's nodes; then the first player unit present
// leads.
int GetPartyLeaderCharacter() {
  const int lord = gPlayState.route == 3 ? 15 : 1;
  if (gPlayState.chapter == 5) return 15;
  if (GetChapterNodeKind() == kStoryNode) return lord;
  const MapUnit* lordUnit = FindUnitByCharacter(lord);
  if (lordUnit && !(lordUnit->state & kUnitUndeployed)) return lord;
  for (int id = 1; id < kSideOther; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & kUnitsAbsentMask)) return UnitCharacterNumber(unit);
  }
  return lord;
}

// NOT BUILT YET: the unit list screen; nothing opens.
void StartUnitListScreen() { NotBuilt("unit list screen", "StartUnitListScreen"); }

// NOT BUILT YET: the unit list over the world map; nothing opens.
void StartUnitListFromWorldMap(Proc* parent) {
  NotBuilt("unit list screen", "StartUnitListFromWorldMap", {parent != nullptr});
}
