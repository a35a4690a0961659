// Shared set-up of the rules tests: a synthetic ROM with character, class
// and item records and a fresh unit table.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/fast_routines.h"
#include "rules/flood_fill.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

class RulesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    // The game fills the flood fill's slot at start; the drivers call it.
    gFastRoutineSlots.movementFill = FillMoveMapFromQueue;
    WipeAllUnitRecords();
  }

  static CharacterSheet Character(int number, int defaultClass) {
    CharacterSheet sheet{};
    sheet.number = static_cast<uint8_t>(number);
    sheet.defaultClass = static_cast<uint8_t>(defaultClass);
    return sheet;
  }

  // A class with generous maxima, so only the clamp under test bites.
  static ClassSheet Class(int number) {
    ClassSheet sheet{};
    sheet.number = static_cast<uint8_t>(number);
    sheet.constitution = 5;
    sheet.movement = 5;
    sheet.maxPower = sheet.maxSkill = sheet.maxSpeed = sheet.maxDefense = sheet.maxResistance = 100;
    sheet.maxConstitution = 20;
    return sheet;
  }

  static ItemSheet Item(int kind, uint32_t attributes, int type, int uses, int cost) {
    ItemSheet sheet{};
    sheet.number = static_cast<uint8_t>(kind);
    sheet.attributes = attributes;
    sheet.weaponType = static_cast<uint8_t>(type);
    sheet.maxUses = static_cast<uint8_t>(uses);
    sheet.costPerUse = static_cast<uint16_t>(cost);
    return sheet;
  }

  // Unit `id` with character 1 and class 1 (the records as `rom_` holds them
  // once installed).
  MapUnit* PlainUnit(int id) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    return unit;
  }

  RulesRom rom_;
};
