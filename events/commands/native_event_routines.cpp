/*
 * Runs story steps for event scripts: splitting the army and joining it again, choosing a route,
 * rewarding that route's lord and writing an enemy wave into work RAM. Hiding and restoring units
 * work as a pair through the kUnitKeptGone bit, which the first sets and the second reads. The
 * menu callbacks store the route in gPlayState.route, so the choice has to come before
 * BoostRouteLord looks for a lord. The wave routine places nobody itself; it fills definitions and
 * paths for a later load.
 */
#include "events/commands/native_event_routines.h"

#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/mapview/event_unit_movement.h"
#include "rules/unit_create.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// Characters that stay with the army when it splits: the three lords and
// the guest that leaves again afterwards.
constexpr int kSplitLordA = 15;
constexpr int kSplitLordB = 16;
constexpr int kSplitLordC = 17;
constexpr int kSplitGuest = 66;
constexpr uint32_t kUnitAway = kUnitHidden | kUnitGone;

// Routes and what each boosts.
constexpr int kRouteA = 2;
constexpr int kRouteB = 3;
constexpr int kRouteALord = 15;
constexpr int kRouteBLord = 1;
constexpr int kRouteAItem = 22;
constexpr int kRouteBItem = 3;
constexpr int kBoostLevelFloor = 10;
constexpr int kBoostLevels = 6;
constexpr int kBoostLevelCap = 15;
constexpr int kBoostRankLow = 1;
constexpr int kBoostRankHigh = 70;
constexpr uint8_t kBoostedRank = 71;
constexpr int kExpPerLevel = 100;
constexpr uint8_t kNoWeaponType = 0xFF;

constexpr int kRouteMessageA = 0xC15;
constexpr int kRouteMessageB = 0xC16;
constexpr uint32_t kRouteSlotA = 0x0C01;
constexpr uint32_t kRouteSlotB = 0x0C02;

// Groups of four enemy classes; a group whose first class is 0 ends them.
constexpr int kEnemyWaveGroupCount = 2;
constexpr uint8_t kEnemyWaveGroups[kEnemyWaveGroupCount][kEnemyWaveUnits] = {
    {88, 91, 95, 97},  // 0
    {0, 0, 0, 0},      // the end
};
constexpr int kWaveEnemySide = 2;
constexpr int kWaveStartColumn = 0;
constexpr int kWaveEndColumn = 14;
constexpr int kWaveFirstRow = 2;
constexpr uint16_t kWaveAwaitedPoint = 0xFFFF;
constexpr uint16_t kWaveDelay = 0x001E;

bool IsSplitLord(int character) {
  return character == kSplitLordA || character == kSplitLordB || character == kSplitLordC;
}

// Empty slots are passed over, so the routine may read unit->character without a test. Slots are
// looked up afresh by id, so it may also wipe its unit.
template <typename Routine>
void ForPlayerUnits(Routine routine) {
  for (int id = 1; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) routine(unit);
  }
}

// Levels a unit once the way a battle would: a battle copy gets 100 experience, the level check
// runs on that copy, and the result is written back to the unit.
void RaiseLevel(MapUnit* unit) {
  BattleUnit battleUnit{};
  InitBattleUnit(&battleUnit, unit);
  // No weapon was used, so the write-back adds no weapon experience.
  battleUnit.weaponType = kNoWeaponType;
  battleUnit.unit.exp = static_cast<uint8_t>(battleUnit.unit.exp + kExpPerLevel);
  CheckBattleUnitLevelUp(&battleUnit);
  UpdateUnitFromBattle(unit, &battleUnit);
}

uint8_t& EnemyWaveGroupIndex() { return *ConsoleAddress<uint8_t>(kEnemyWaveGroupIndex); }
UnitDefinition* EnemyWaveDefinition(int k) {
  return ConsoleAddress<UnitDefinition>(kEnemyWaveDefinitions +
                                        sizeof(UnitDefinition) * static_cast<uint32_t>(k));
}
EventMovePoint* EnemyWavePath(int k) {
  return ConsoleAddress<EventMovePoint>(kEnemyWavePaths + sizeof(EventMovePoint) * static_cast<uint32_t>(k));
}

constexpr MenuItemDef kRouteChoiceItems[] = {
    // The ROM's label is never drawn: the name text and the draw routine win.
    {nullptr, kRouteMessageA, 0, 0, 0, MenuItemAlwaysUsable, DrawRouteChoiceItem, ChooseRouteA, nullptr,
     nullptr, nullptr},
    {nullptr, kRouteMessageB, 0, 0, 1, MenuItemAlwaysUsable, DrawRouteChoiceItem, ChooseRouteB, nullptr,
     nullptr, nullptr},
    {},
};

// The choice is left in two places: the route byte for later code such as BoostRouteLord, and the
// result slot for the script.
MenuAction ChooseRoute(int route, uint32_t slot) {
  gPlayState.route = static_cast<uint8_t>(route);
  SetEventResultSlot(slot);
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;
}

}  // namespace

const MenuDef kRouteChoiceMenu = {6,       8,       18,      0,       1,       kRouteChoiceItems,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

void HideNonLordPlayerUnits(Proc*) {
  ForPlayerUnits([](MapUnit* unit) {
    const int character = unit->character->number;
    if (IsSplitLord(character) || character == kSplitGuest) return;
    // Remembers the units that were away already, so the restore leaves them.
    if (unit->state & kUnitGone) unit->state |= kUnitKeptGone;
    // Comes after the test above, since once kUnitGone is set here the two cases look alike. For
    // the same reason a second call before the restore would mark the whole hidden group.
    unit->state |= kUnitAway;
  });
}

// Treats units by character: lords lose the dead bit but are put away, the guest's record is
// wiped, and the rest return unless the hide marked them as already gone.
void RestorePlayerUnitsAfterSplit(Proc*) {
  ForPlayerUnits([](MapUnit* unit) {
    const int character = unit->character->number;
    if (IsSplitLord(character)) {
      unit->state = (unit->state & ~kUnitDead) | kUnitAway;
    } else if (character == kSplitGuest) {
      WipeUnitRecord(unit);
    } else if (!(unit->state & kUnitKeptGone)) {
      unit->state &= ~kUnitAway;
    }
  });
}

void OpenRouteChoiceMenu(Proc* proc) {
  ClearTextLayers();
  gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  SelectFont(nullptr);
  ReloadFontPalette();
  LoadWindowSkinSecondary();
  OpenMenuUnderProc(&kRouteChoiceMenu, proc);
}

void DrawRouteChoiceItem(MenuProc*, MenuItemProc* item) {
  const char* text = GetMessageText(item->definition->nameId);
  SetTextCursorAndColor(&item->textLine, 0, 0);
  DrawTextString(&item->textLine, text);
  // The map is 32 entries wide, so row 9, column 7 is entry 9 * 32 + 7 = 295.
  PutTextLineOnMap(&item->textLine, BgMapBuffer(0) + item->row * 32 + item->column);
  InitDefaultFont();
}

MenuAction ChooseRouteA(MenuProc*, MenuItemProc*) { return ChooseRoute(kRouteA, kRouteSlotA); }
MenuAction ChooseRouteB(MenuProc*, MenuItemProc*) { return ChooseRoute(kRouteB, kRouteSlotB); }

void BoostRouteLord(Proc*) {
  const int route = gPlayState.route;
  MapUnit* unit = nullptr;
  if (route == kRouteA || route == kRouteB)
    unit = FindUnitByCharacter(route == kRouteA ? kRouteALord : kRouteBLord);
  if (!unit) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("route lord boost: no lord for route %d; nothing changes; further cases are not logged",
                 route);
    }
    return;
  }
  if (unit->level < kBoostLevelCap) {
    // A lord at level 3 aims for 9, which the floor lifts to 10: seven level-ups. At level 12 the
    // aim of 18 is cut to 15: three level-ups.
    int target = unit->level + kBoostLevels;
    if (target < kBoostLevelFloor) target = kBoostLevelFloor;
    if (target > kBoostLevelCap) target = kBoostLevelCap;
    for (int level = unit->level; level < target; ++level) RaiseLevel(unit);
    unit->exp = 0;
  }
  // A rank of 0 stays 0, 1 to 70 become 71, and higher ones are kept. This and the item below also
  // reach a lord already at the level cap.
  for (uint8_t& rank : unit->weaponExp) {
    if (rank >= kBoostRankLow && rank <= kBoostRankHigh) rank = kBoostedRank;
  }
  GiveItemToUnit(unit, ItemWithFullUses(route == kRouteA ? kRouteAItem : kRouteBItem));
}

void PrepareEventEnemyWave(Proc*) {
  uint8_t& index = EnemyWaveGroupIndex();
  // The index lies in shared work RAM; one past the table starts over.
  if (index >= kEnemyWaveGroupCount || kEnemyWaveGroups[index][0] == 0) index = 0;
  const uint8_t* group = kEnemyWaveGroups[index];
  for (int k = 0; k < kEnemyWaveUnits; ++k) {
    UnitDefinition* definition = EnemyWaveDefinition(k);
    // Read before the word is overwritten: this flag is carried over from what the work RAM holds,
    // while the other bits are rebuilt.
    const uint32_t keptPathFlag = UnitDefinitionWord(definition) & kDefinitionPathFlag;
    // Side, column and row share one word at bits 1, 8 and 14. For k = 1 the row is 3, so the
    // parts 4, 8, 0 and 0xC000 make 0xC00C before the two flags are added.
    const uint32_t word = static_cast<uint32_t>(kWaveEnemySide) << 1 | 1u << 3 |
                          static_cast<uint32_t>(kWaveStartColumn) << 8 |
                          static_cast<uint32_t>(kWaveFirstRow + k) << 14 | kDefinitionDrop | keptPathFlag;
    definition->character = 1;
    definition->unitClass = group[k];
    definition->leader = 0;
    WriteBitField(definition->word, 0, 32, word);
    definition->pathCount = 1;
    WriteBitField(definition->path, 0, 32,
                  kEnemyWavePaths + sizeof(EventMovePoint) * static_cast<uint32_t>(k));
    for (uint8_t& item : definition->items) item = 0;
    definition->ai1Script = 0;
    definition->ai2Script = 0;
    definition->aiByte = 0;
    definition->aiExtra = 0;

    // Each unit walks straight along its own row. The column sits in the low six bits with the row
    // above it: for k = 2 that is 14 | 4 << 6 = 270.
    EventMovePoint* point = EnemyWavePath(k);
    // The tile's halfword is written whole; with the third byte's low bits
    // the leg's speed setting is 0.
    WriteBitField(point->word, 0, 16, kWaveEndColumn | static_cast<uint32_t>(kWaveFirstRow + k) << 6);
    point->word[2] = static_cast<uint8_t>(point->word[2] & ~3);
    point->word[3] = 0;
    WriteBitField(point->awaitedPoint, 0, 16, kWaveAwaitedPoint);
    WriteBitField(point->delay, 0, 16, kWaveDelay);
  }
  *ConsoleAddress<uint8_t>(kEnemyWaveDefinitions + sizeof(UnitDefinition) * kEnemyWaveUnits) = 0;
  // Wraps at once, so the stored index names a filled group between calls. With the table above, 0
  // moves to 1, meets the empty group and returns to 0.
  ++index;
  if (index >= kEnemyWaveGroupCount || kEnemyWaveGroups[index][0] == 0) index = 0;
}

// Only the dead bit rules an enemy out, so one that is hidden or gone still counts as living.
bool HasLivingEnemy() {
  for (int id = kFirstEnemyId; id <= kLastEnemyId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & kUnitDead)) return true;
  }
  return false;
}
