/*
 * Checks how the player army is put away for the preparations screen and brought back.
 * SaveDeploymentFlags copies the undeployed and gone bits into kept bits, resets the units and,
 * once a formation exists, saves their positions; RestorePlayerUnitsAfterDeployment takes both
 * back and removes units flagged to leave. The two therefore run as a pair over the same unit
 * records and position list. The other tests run single steps by themselves: restoring positions,
 * removing flagged units and hiding the army at the start of a chapter.
 */
#include "rules/deployment.h"

#include <gtest/gtest.h>

#include "engine/core/play_state.h"
#include "rules/unit_states.h"
#include "tests/harness/rules_fixture.h"

namespace {

class DeploymentTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int c = 1; c <= 12; ++c) rom_.PutCharacter(c, Character(c, 1));
    ClassSheet klass = Class(1);
    klass.baseHp = 30;
    rom_.PutClass(1, klass);
    rom_.PutClass(kTemporaryUnitClass, Class(kTemporaryUnitClass));
    rom_.Install();
  }

  // Player unit `id` of character `id`, wounded, on the map at (id, id + 1).
  MapUnit* Put(int id, uint32_t state) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    // The ROM here has characters 1 to 12 only, so units above slot 64 share character 12, and
    // player ids passed in must not exceed 12.
    unit->character = CharacterSheetOf(id > 64 ? 12 : id);
    unit->unitClass = ClassSheetOf(1);
    unit->maxHp = 25;
    unit->hp = 3;
    unit->x = static_cast<uint8_t>(id);
    unit->y = static_cast<uint8_t>(id + 1);
    unit->state = state;
    return unit;
  }
};

TEST_F(DeploymentTest, SavingKeepsTheDeploymentBitsAndResetsTheArmyForPreparations) {
  MapUnit* deployed = Put(1, kUnitActed | kUnitCarrying | 0x2000);
  // The kept bits on this unit and the next are the wrong ones, left as if from an earlier save.
  MapUnit* benched = Put(2, kUnitUndeployed | kUnitKeptGone);
  MapUnit* gone = Put(3, kUnitGone | kUnitKeptUndeployed);
  deployed->status = 0x7325;
  deployed->rescue = 2;
  gPlayState.flags = kPlayFlagFormationMade;

  SaveDeploymentFlags();
  struct Expect {
    const MapUnit* unit;
    uint32_t state;
  };
  // The kept bits are rebuilt, not added to: the benched unit loses kept-gone and gains
  // kept-undeployed, and the gone unit the reverse. Acted and carrying disappear, while 0x2000
  // passes through.
  const Expect expects[] = {
      {deployed, kUnitHidden | 0x2000},
      {benched, kUnitHidden | kUnitUndeployed | kUnitKeptUndeployed},
      {gone, kUnitHidden | kUnitGone | kUnitKeptGone},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.unit->id);
    EXPECT_EQ(e.unit->state, e.state);
    EXPECT_EQ(e.unit->x, 255);
    EXPECT_EQ(e.unit->hp, 25);
    EXPECT_EQ(e.unit->rescue, 0);
  }
  EXPECT_EQ(deployed->status, 0) << "the barrier and torch end with the rest";

  // The positions from before the reset, in id order.
  const SavedUnitPosition* list = SavedUnitPositions();
  // Benched and gone units are in the list too. Unit 1 stood at (1, 2), so entry 0 holds character
  // 1 and that tile; an entry with character 0 follows the third.
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(list[n].character, n + 1);
    EXPECT_EQ(list[n].x, n + 1);
    EXPECT_EQ(list[n].y, n + 2);
  }
  EXPECT_EQ(list[3].character, 0);
}

TEST_F(DeploymentTest, PositionsAreSavedOnlyOnceTheFormationIsMade) {
  SavedUnitPositions()[0] = {9, 9, 9, 0};
  Put(1, 0);
  // Every other flag is set, so only the formation bit can hold the save back and leave the marker
  // entry in place.
  gPlayState.flags = static_cast<uint8_t>(~kPlayFlagFormationMade);
  SaveDeploymentFlags();
  EXPECT_EQ(SavedUnitPositions()[0].character, 9);
}

TEST_F(DeploymentTest, RestoringRemovesFlaggedUnitsUnlessDeadAndPutsTheFormationBack) {
  for (bool formation : {true, false}) {
    SCOPED_TRACE(formation ? "with the formation" : "without");
    WipeAllUnitRecords();
    gPlayState.flags = formation ? kPlayFlagFormationMade : 0;
    MapUnit* deployed = Put(1, 0);
    MapUnit* benched = Put(2, kUnitUndeployed);
    MapUnit* gone = Put(3, kUnitGone);
    MapUnit* guest = Put(4, 0);
    MapUnit* fallenGuest = Put(5, 0);
    benched->x = 255;
    SaveDeploymentFlags();

    // On the preparations screen: the bench swaps, guests are marked to leave.
    benched->state &= ~kUnitUndeployed;
    deployed->state |= kUnitUndeployed;
    guest->state |= kUnitRemovedAfterDeployment;
    fallenGuest->state |= kUnitRemovedAfterDeployment | kUnitDead;

    RestorePlayerUnitsAfterDeployment();
    EXPECT_EQ(guest->character, nullptr);
    // Removal clears the character but leaves the record its slot id.
    EXPECT_EQ(guest->id, 4);
    EXPECT_EQ(fallenGuest->character, CharacterSheetOf(5));
    EXPECT_EQ(fallenGuest->state & kUnitRemovedAfterDeployment, 0u);
    EXPECT_EQ(fallenGuest->state & kUnitDead, kUnitDead);

    EXPECT_EQ(deployed->state & (kUnitUndeployed | kUnitHidden | kUnitGone), kUnitHidden);
    EXPECT_EQ(benched->state & (kUnitUndeployed | kUnitHidden | kUnitGone), kUnitHidden | kUnitUndeployed);
    EXPECT_EQ(gone->state & (kUnitUndeployed | kUnitHidden | kUnitGone), kUnitHidden | kUnitGone);
    if (formation) {
      EXPECT_EQ(deployed->x, 1);
      EXPECT_EQ(deployed->y, 2);
      EXPECT_EQ(benched->x, 255);
      // The gone unit gets its saved tile back as well; only its state keeps it out of play.
      EXPECT_EQ(gone->x, 3);
    } else {
      for (const MapUnit* unit : {deployed, benched, gone}) EXPECT_EQ(unit->x, 255) << int{unit->id};
    }
  }
}

TEST_F(DeploymentTest, RestoredPositionsDecideDeploymentByTheSavedX) {
  MapUnit* a = Put(1, kUnitUndeployed);
  MapUnit* b = Put(2, 0);
  SavedUnitPosition* list = SavedUnitPositions();
  // Entries are matched by character, not by order, so the first one goes to unit 2. An x of 0x85
  // is restored as it is, but it lies off the map and marks the unit undeployed.
  list[0] = {2, 0x85, 4, 0};
  list[1] = {1, 6, 7, 0};
  list[2] = {9, 1, 1, 0};  // nobody plays character 9
  list[3] = {0, 0, 0, 0};
  RestoreUnitPositions();
  EXPECT_EQ(a->x, 6);
  EXPECT_EQ(a->y, 7);
  EXPECT_EQ(a->state, 0u);
  EXPECT_EQ(b->x, 0x85);
  EXPECT_EQ(b->y, 4);
  EXPECT_EQ(b->state, kUnitUndeployed);
}

TEST_F(DeploymentTest, AnUnendedPositionListIsReadNoFurtherThanOneEntryPerId) {
  SavedUnitPosition* list = SavedUnitPositions();
  // Seventy entries for the same character with no end entry. Later entries overwrite earlier
  // ones, so the final x tells which entry was read last: 62, after 63 entries.
  for (int n = 0; n < 70; ++n) list[n] = {1, static_cast<uint8_t>(n), 0, 0};
  MapUnit* unit = Put(1, 0);
  RestoreUnitPositions();
  EXPECT_EQ(unit->x, 62);
}

TEST_F(DeploymentTest, FlaggedUnitsLeaveUnlessDead) {
  MapUnit* leaving = Put(1, kUnitRemovedAfterDeployment | kUnitUndeployed);
  MapUnit* fallen = Put(2, kUnitRemovedAfterDeployment | kUnitDead | kUnitHidden);
  MapUnit* staying = Put(3, kUnitUndeployed);
  // The flag on a unit of another army has no effect, because only player units are gone through.
  MapUnit* enemy = Put(130, kUnitRemovedAfterDeployment);
  ResetFlaggedUnits();
  EXPECT_EQ(leaving->character, nullptr);
  EXPECT_EQ(fallen->state, kUnitDead | kUnitHidden);
  EXPECT_EQ(staying->state, kUnitUndeployed);
  EXPECT_EQ(staying->x, 3) << "only the flags step runs";
  EXPECT_NE(enemy->character, nullptr);
}

TEST_F(DeploymentTest, ChapterStartHidesThePlayersAndWipesEveryoneElse) {
  // Hiding adds a bit and nothing more: the unit's other states and its tile remain.
  MapUnit* player = Put(1, kUnitActed | kUnitUndeployed | kUnitGone);
  MapUnit* temporary = Put(2, 0);
  temporary->unitClass = ClassSheetOf(kTemporaryUnitClass);
  Put(65, 0);
  Put(178, 0);
  // Slots 65 and 178 are emptied but 193 is not, so the wipe stops short of the fourth army. A
  // player unit of the temporary class is wiped like the others.
  MapUnit* fourth = Put(193, 0);
  HideAllPlayerUnits();
  EXPECT_EQ(player->state, kUnitHidden | kUnitActed | kUnitUndeployed | kUnitGone)
      << "hidden is added and the other state bits stay";
  EXPECT_EQ(player->x, 1);
  EXPECT_EQ(temporary->character, nullptr);
  EXPECT_EQ(UnitBySlot(65)->character, nullptr);
  EXPECT_EQ(UnitBySlot(178)->character, nullptr);
  EXPECT_NE(fourth->character, nullptr);
}

}  // namespace
