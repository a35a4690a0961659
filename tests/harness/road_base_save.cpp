#include "tests/harness/road_base_save.h"

#include <cstdint>
#include <cstring>

#include "engine/core/play_state.h"
#include "events/commands/control_commands.h"
#include "flow/world_map.h"
#include "rules/convoy.h"
#include "rules/save/game_slots.h"
#include "rules/unit_table.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/save_image_builder.h"

namespace road_base_save {
namespace {

constexpr int kArrivedByWorldMap = 1;  // how the chapter is reached: through the world map
constexpr uint8_t kFreeRoam = 0x2;     // the world map's flags: the player roams freely

uint16_t Item(int kind, int uses) { return static_cast<uint16_t>(kind | uses << 8); }

void PutUnit(int slot, int character, int unitClass, int level, std::initializer_list<uint16_t> items) {
  MapUnit* unit = UnitBySlot(slot);
  unit->character = CharacterSheetOf(character);
  unit->unitClass = ClassSheetOf(unitClass);
  unit->level = static_cast<uint8_t>(level);
  unit->maxHp = unit->hp = 18;
  unit->power = 6;
  unit->skill = 7;
  unit->weaponExp[0] = 31;
  int at = 0;
  for (const uint16_t item : items) unit->items[at++] = item;
}

}  // namespace

void PutGameAtTheBase(SaveImageBuilder&, int gold) {
  using namespace road_preparations_rom;
  // A new game's play state and options, kept in memory, then the road's
  // progress: chapter 3 ahead, the gold of the preparations before it.
  InitNewGameSave(kNoGameSlot, false, 0, 0);
  gPlayState.chapter = main_road::kLastChapter;
  gPlayState.gold = gold != 0 ? gold : kGold;
  SetChapterEndKind(kArrivedByWorldMap);
  // The lord carries goods to sell; the recruit what she brought to the
  // preparations, and the convoy is empty, as there.
  PutUnit(1, 1, main_road::kFootClass, 3,
          {Item(road_battle::kSword, 30), Item(kRope, kRopeUses), Item(kLamp, 2)});
  PutUnit(2, 2, main_road::kFootClass, 3, {Item(road_battle::kSword, 30)});
  PutUnit(3, kRecruit, kRecruitClass, kRecruitLevel,
          {Item(kPromotion, 1), Item(kBooster, 1), Item(kRope, kRopeUses), Item(road_battle::kSword, 30)});

  WorldMapState& map = GetWorldMapState();
  ResetWorldMapState();
  map.flags |= kFreeRoam;
  map.units[0].node = kBaseNode;
  // Node 0, where the road began, is shown but no longer the destination.
  map.nodeStates[0] = kWorldMapNodeShown;
  for (const int node : {2, kDestinationNode, kBaseNode}) map.nodeStates[node] |= kWorldMapNodeShown;
  map.nodeStates[kDestinationNode] |= kWorldMapNodeMarked;
  SaveGame(0);

  gPlayState = {};
  WipeAllUnitRecords();
  ClearConvoy();
  ResetWorldMapState();
}

}  // namespace road_base_save
