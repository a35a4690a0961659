// Shared set-up of the game-slot, suspend and extra-map tests: a ROM with
// enough characters and classes for a whole army, and formatted save memory
// behind the fault-injecting backend.
#pragma once

#include <cstring>

#include "engine/core/play_state.h"
#include "rules/save/save_memory.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"

class SaveGameTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 200; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    for (int klass = 1; klass <= 9; ++klass) rom_.PutClass(klass, Class(klass));
    rom_.Install();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    FaultySaveRam::ResetLog();
  }

  // A unit whose fields all fit both saved forms and differ from unit to
  // unit, so a unit saved in the wrong place shows.
  static MapUnit* ArmyUnit(int id, int character) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    const int n = character;
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1 + n % 9);
    unit->level = static_cast<int8_t>(1 + n % 20);
    unit->exp = static_cast<uint8_t>(n % 3 == 0 ? 255 : n % 100);
    unit->x = static_cast<uint8_t>(n % 5 == 0 ? 255 : n % 60);
    unit->y = static_cast<uint8_t>(n % 7 == 0 ? 255 : (n * 3) % 60);
    unit->state = n % 4 == 0 ? 0x2000u : 0u;
    unit->maxHp = static_cast<int8_t>(20 + n % 40);
    unit->hp = unit->maxHp;
    unit->power = static_cast<int8_t>(n % 31);
    unit->skill = static_cast<int8_t>((n + 1) % 31);
    unit->speed = static_cast<int8_t>((n + 2) % 31);
    unit->defense = static_cast<int8_t>((n + 3) % 31);
    unit->resistance = static_cast<int8_t>((n + 4) % 31);
    unit->luck = static_cast<int8_t>((n + 5) % 31);
    unit->conBonus = static_cast<int8_t>(n % 4);
    unit->moveBonus = static_cast<int8_t>(n % 3);
    for (int i = 0; i < kUnitItemSlots; ++i)
      unit->items[i] = static_cast<uint16_t>((n + i) % 200 | (n + i) % 60 << 8);
    for (int i = 0; i < kWeaponTypeCount; ++i) unit->weaponExp[i] = static_cast<uint8_t>(n * (i + 1));
    for (int i = 0; i < kSupportSlots; ++i) unit->supports[i] = static_cast<uint8_t>(n + i);
    return unit;
  }

  static uint8_t* SaveImage(uint32_t offset) { return ConsoleAddress<uint8_t>(SaveRamAddress(offset)); }

  static SaveHeader Header() {
    SaveHeader header{};
    std::memcpy(&header, SaveImage(0), sizeof header);
    return header;
  }
};
