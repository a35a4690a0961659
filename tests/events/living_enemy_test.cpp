// The enemy count that the after-action and turn checks rely on.
#include <gtest/gtest.h>

#include "events/commands/native_event_routines.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_fixture.h"

namespace {

using LivingEnemyTest = RulesTest;

// Slots 129 to 128 + kEnemyRecordCount are the enemy range under test; slots 1 and 0x41 (65) lie
// below it, so a living unit there must not count.
TEST_F(LivingEnemyTest, OnlyEnemySlotsWithALivingCharacterCount) {
  struct Case {
    const char* name;
    int slot;
    uint32_t state;
    bool living;
  };
  const Case cases[] = {
      {"first enemy slot", 129, 0, true},    {"last enemy record", 128 + kEnemyRecordCount, 0, true},
      {"dead enemy", 150, kUnitDead, false}, {"player unit", 1, 0, false},
      {"other army", 0x41, 0, false},
  };
  rom_.PutCharacter(1, Character(1, 1));
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the wipe, the living enemy of the first two cases would still be in the table and
    // the dead-enemy case would report true. The check on the empty table also gives each case a
    // known false to start from.
    WipeAllUnitRecords();
    EXPECT_FALSE(HasLivingEnemy());
    MapUnit* unit = PlainUnit(c.slot);
    unit->state = c.state;
    EXPECT_EQ(HasLivingEnemy(), c.living);
  }
}

}  // namespace
