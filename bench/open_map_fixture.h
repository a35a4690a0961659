// An open chapter 0 of plain tiles (terrain 1) for the map benchmarks: one
// character, a walking class and a weapon in the ROM, loaded with the fast
// movement fill, and units of that character placed on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "rules/chapter_data.h"
#include "rules/flood_fill.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/traps.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace open_map {

constexpr int kWeapon = 1;

// Puts the character, the class of `movement` and the weapon of `range`
// into `rom`; the caller may add more before LoadOpenMap installs it.
inline void PutSheets(RulesRom& rom, int movement, int range) {
  EnsureConsoleReady();
  InstallFastRoutines();
  gFastRoutineSlots.movementFill = FillMoveMapFromQueue;
  CharacterSheet character{};
  character.number = 1;
  rom.PutCharacter(1, character);
  ClassSheet sheet{};
  sheet.number = 1;
  sheet.movement = static_cast<int8_t>(movement);
  std::array<int8_t, rules_rom::kTerrainCount> costs;
  costs.fill(-1);
  costs[1] = 1;
  rom.AddClassMoveCosts(sheet, costs, costs, costs);
  rom.PutClass(1, sheet);
  ItemSheet weapon{};
  weapon.number = kWeapon;
  weapon.attributes = kItemWeapon;
  weapon.maxUses = 40;
  weapon.range = static_cast<uint8_t>(range);
  rom.PutItem(kWeapon, weapon);
}

// Adds the side x side chapter, installs the ROM and loads the chapter
// with no units and no traps.
inline void LoadOpenMap(RulesRom& rom, int side) {
  std::vector<uint16_t> values(static_cast<size_t>(side * side), 0);
  rom.AddPlainChapter(0, side, side, values);
  rom.Install();
  LoadChapterTable();
  gPlayState.chapter = 0;
  gPlayState.phase = 0;
  gPlayState.fogVision = 0;
  ClearTrapList();
  InitChapterMap(0);
  WipeAllUnitRecords();
}

inline MapUnit* PlaceUnit(int id, int x, int y) {
  MapUnit* unit = UnitBySlot(id);
  unit->character = CharacterSheetOf(1);
  unit->unitClass = ClassSheetOf(1);
  unit->x = static_cast<uint8_t>(x);
  unit->y = static_cast<uint8_t>(y);
  unit->items[0] = static_cast<uint16_t>(0x2800 | kWeapon);
  return unit;
}

}  // namespace open_map
