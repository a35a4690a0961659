// The 36-byte saved-unit form of game slots and link-arena teams.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "rules/save/game_slots.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr uint32_t kSavedStates[] = {0x4, 0x8, 0x4000, 0x8000, 0x2000, 0x10000, 0x2000000, 0x200000};

class SavedUnitPackTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 255; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    for (int klass = 1; klass <= 127; ++klass) rom_.PutClass(klass, Class(klass));
    rom_.Install();
  }
};

// Random units within the form's field widths come back whole but for what
// the form drops: HP comes back at the maximum, the support marks and every
// field outside the form are cleared, experience of 100 or more and a
// coordinate of 63 read back as 255, and the dead and undeployed states
// come back with the hidden bit.
TEST_F(SavedUnitPackTest, RandomUnitsRoundTripBarTheDocumentedLosses) {
  std::mt19937 random(20240624);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  MapUnit* destination = UnitBySlot(5);
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    MapUnit unit;
    uint8_t* raw = reinterpret_cast<uint8_t*>(&unit);
    for (size_t i = 0; i < sizeof unit; ++i) raw[i] = static_cast<uint8_t>(random());
    unit.character = CharacterSheetOf(1 + static_cast<int>(below(255)));
    unit.unitClass = ClassSheetOf(1 + static_cast<int>(below(127)));
    unit.mapSprite = nullptr;
    unit.level = static_cast<int8_t>(below(32));
    const uint32_t exps[] = {below(100), 100 + below(28), 255};
    unit.exp = static_cast<uint8_t>(exps[below(3)]);
    unit.x = static_cast<uint8_t>(below(5) == 0 ? 255 : below(64));
    unit.y = static_cast<uint8_t>(below(64));
    unit.maxHp = static_cast<int8_t>(below(64));
    for (int8_t* stat : {&unit.power, &unit.skill, &unit.speed, &unit.defense, &unit.resistance, &unit.luck,
                         &unit.conBonus, &unit.moveBonus}) {
      *stat = static_cast<int8_t>(below(32));
    }
    for (uint16_t& item : unit.items) item = static_cast<uint16_t>(below(256) | below(64) << 8);

    MapUnit expected;
    std::memset(&expected, 0, sizeof expected);
    expected.id = destination->id;
    expected.character = unit.character;
    expected.unitClass = unit.unitClass;
    expected.level = unit.level;
    expected.exp = unit.exp >= 100 ? 255 : unit.exp;
    expected.x = unit.x >= 63 ? 255 : unit.x;
    expected.y = unit.y == 63 ? 255 : unit.y;
    for (uint32_t bit : kSavedStates) {
      if (unit.state & bit) expected.state |= bit == 0x4 || bit == 0x8 ? bit | 0x1 : bit;
    }
    expected.maxHp = expected.hp = unit.maxHp;
    expected.power = unit.power;
    expected.skill = unit.skill;
    expected.speed = unit.speed;
    expected.defense = unit.defense;
    expected.resistance = unit.resistance;
    expected.luck = unit.luck;
    expected.conBonus = unit.conBonus;
    expected.moveBonus = unit.moveBonus;
    std::memcpy(expected.items, unit.items, sizeof unit.items);
    std::memcpy(expected.weaponExp, unit.weaponExp, sizeof unit.weaponExp);
    std::memcpy(expected.supports, unit.supports, sizeof unit.supports);

    uint8_t packed[kSavedUnitBytes];
    std::memset(packed, 0xCC, sizeof packed);
    PackSavedUnit(&unit, packed);
    EXPECT_EQ(packed[39 / 8] >> (39 % 8), 0) << "bits 39-43 stay zero";
    EXPECT_EQ(packed[40 / 8] & 0x0F, 0);
    std::memset(destination, 0x3C, sizeof *destination);
    destination->id = expected.id;
    UnpackSavedUnit(packed, destination);
    ASSERT_EQ(std::memcmp(destination, &expected, sizeof expected), 0);
  }
}

TEST_F(SavedUnitPackTest, TheFieldsSitAtTheirBits) {
  MapUnit unit;
  std::memset(&unit, 0, sizeof unit);
  unit.character = CharacterSheetOf(0x9A);
  unit.unitClass = ClassSheetOf(0x55);
  unit.level = 20;
  unit.exp = 255;  // stored as 127
  unit.x = 10;
  unit.y = 63;
  unit.state = 0x4;
  unit.maxHp = 60;
  unit.items[4] = 0x3FFF;
  uint8_t packed[kSavedUnitBytes];
  PackSavedUnit(&unit, packed);
  const uint8_t expected[20] = {
      0x55,         // class; level bit 0 (20 is 0b10100)
      0x0A | 0xF0,  // level bits 1-4; experience bits 0-3
      0x07 | 0x50,  // experience bits 4-6; x bits 0-4
      0x7E | 0x80,  // x bit 5; y; dead at bit 31
      0x00,         // the other states
      0xC0,         // maximum HP bits 0-3 at bit 44
      0x03,         // maximum HP bits 4-5
      0,           0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0xFC,  // item 4 from bit 146
      0xFF,
  };
  EXPECT_EQ(std::memcmp(packed, expected, sizeof expected), 0);
  EXPECT_EQ(packed[20], 0x9A);

  // An empty record packs to zeros and unpacks to an empty record.
  MapUnit empty;
  std::memset(&empty, 0, sizeof empty);
  PackSavedUnit(&empty, packed);
  for (uint8_t byte : packed) EXPECT_EQ(byte, 0);
  MapUnit* destination = UnitBySlot(6);
  destination->character = CharacterSheetOf(1);
  UnpackSavedUnit(packed, destination);
  EXPECT_EQ(destination->character, nullptr);
  EXPECT_EQ(destination->id, 6);
}

}  // namespace
