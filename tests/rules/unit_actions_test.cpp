/*
 * Carries out unit actions and checks what they leave behind in units, party gold, records and the
 * calling proc. Act fills gActionData, whose subject SetUp points at actor_, and ApplyUnitAction
 * then performs the action for caller_. Some actions and battle results go on in follow-up scripts
 * that hold the caller until they end, so tests step the process trees with FramesUntilGone and
 * look at holdCount. No battle is fought: FinishedBattle writes the final HP into the battle units
 * and the follow-up script works from those.
 */
#include "rules/unit_actions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "engine/core/proc.h"
#include "mapplay/anims/koido.h"
#include "rules/active_unit.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/supports.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "tests/harness/battle/battle_fixture.h"

namespace {

using namespace battle_test;

constexpr int kGoldBag = 0x9A;  // a gold item kind: 1 use worth 500
constexpr int kGoldWorth = 500;
constexpr int kDeepWater = 2;

// The script halts at once, so the proc stays alive as a parent, and its holdCount shows whether
// an action has left a blocking child.
const ProcCommand kCallerScript[] = {
    ProcCmdName("CALLER"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

class UnitActionTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    rom_.PutItem(kGoldBag, Item(kGoldBag, 0, 9, 1, kGoldWorth));
    // Plain ground (terrain 1) everywhere, which every unit and the search
    // for a free tile near a carrier can cross; the units cannot stand on
    // terrain 2 (deep water), which the search still crosses.
    std::array<int8_t, rules_rom::kTerrainCount> costs;
    costs.fill(1);
    costs[0] = -1;
    // The search table must be stored before deep water is closed in the next line: the same array
    // is then reused for the class, and the two tables have to differ in that one entry.
    rom_.PutFixedCostTable(rules_rom::kDropSearchCostTable, costs);
    costs[kDeepWater] = -1;
    // Works on a copy of the sheet, which is put back into the ROM once the move costs are
    // attached.
    ClassSheet plain = *ClassSheetOf(kPlain);
    rom_.AddClassMoveCosts(plain, costs, costs, costs);
    rom_.PutClass(kPlain, plain);
    rom_.Install();
    for (int y = 0; y < kMapSide; ++y)
      for (int x = 0; x < kMapSide; ++x) gBattleMapGrids.TerrainMap[y][x] = 1;
    ProcSystemInit();
    friend_ = Fighter(2, kFriend, 2, 3);
    // Has to follow ProcSystemInit, which starts the process system afresh.
    caller_ = ProcSpawn(kCallerScript, 0);
    gActionData.subject = actor_->id;
  }

  // Sets the action and its target only; item slot and target tile keep their earlier values, so
  // tests that use them set them as well.
  void Act(int id, int target) {
    gActionData.actionId = static_cast<uint8_t>(id);
    gActionData.target = static_cast<uint8_t>(target);
  }

  // Frames until no proc of the script lives; -1 when it outlives `limit`.
  static int FramesUntilGone(const ProcCommand* script, int limit = 200) {
    // The check comes before the step, so the result is the number of frames run: 0 if the script
    // is already gone. After the last allowed frame there is one more check.
    for (int frame = 0; frame <= limit; ++frame) {
      if (!ProcFindByScript(script)) return frame;
      ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);  // the sliding and walking sprites
      ProcRunTree(gProcTreeRoots[0]);
    }
    return -1;
  }

  // A finished battle between actor_ and target_ whose records say who fell.
  void FinishedBattle(int actorHp, int targetHp) {
    gBattleConfig = kBattleReal;
    InitBattleUnit(&gBattleActor, actor_);
    InitBattleUnit(&gBattleTarget, target_);
    // Only the battle copies get these HP values; actor_ and target_ keep their own until a
    // follow-up script works on them.
    gBattleActor.unit.hp = static_cast<int8_t>(actorHp);
    gBattleTarget.unit.hp = static_cast<int8_t>(targetHp);
  }

  MapUnit* friend_ = nullptr;
  Proc* caller_ = nullptr;
};

TEST_F(UnitActionTest, EveryActionIdGivesItsResultAndEffect) {
  struct Case {
    int id;
    int target;
    int result;
    bool done;      // state bit 0x40 on the subject afterwards
    bool waitsFor;  // the caller holds for a child afterwards
  };
  // Covers ids 0 to 34 without a gap. Only 1 and 30 end the subject's turn here, and only 2, 9, 10
  // and 25 leave the caller held by a child.
  const Case cases[] = {
      {0, 0, 1, false, false},  {1, 0, 1, true, false},   {2, 129, 0, false, true},  {3, 2, 0, false, false},
      {4, 2, 0, false, false},  {5, 0, 1, false, false},  {6, 129, 0, false, false}, {7, 0, 0, false, false},
      {8, 0, 0, false, false},  {9, 2, 0, false, true},   {10, 2, 0, false, true},   {11, 2, 1, false, false},
      {12, 2, 1, false, false}, {13, 0, 1, false, false}, {14, 2, 0, false, false},  {15, 2, 0, false, false},
      {16, 0, 0, false, false}, {17, 0, 0, false, false}, {18, 0, 0, false, false},  {19, 0, 1, false, false},
      {20, 0, 0, false, false}, {21, 0, 0, false, false}, {22, 0, 1, false, false},  {23, 0, 1, false, false},
      {24, 0, 1, false, false}, {25, 0, 0, false, true},  {26, 0, 0, false, false},  {27, 0, 1, false, false},
      {28, 0, 1, false, false}, {29, 0, 1, false, false}, {30, 0, 1, true, false},   {31, 0, 1, false, false},
      {32, 0, 1, false, false}, {33, 0, 1, false, false}, {34, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Drops children left by the case before, which would otherwise still hold the caller or keep
    // running.
    ProcSystemInit();
    caller_ = ProcSpawn(kCallerScript, 0);
    actor_->state = 0;
    actor_->rescue = 0;
    friend_->state = 0;
    friend_->rescue = 0;
    // A rescue puts the friend on the rescuer's tile and a drop puts it elsewhere, so each case
    // moves it back beside the actor.
    Move(friend_, 2, 3);
    // Cleared so that the check below proves that ApplyUnitAction itself makes the subject the
    // active unit.
    SetActiveUnitPointer(nullptr);
    if (c.id == kUnitActionDrop) {
      // A drop needs a passenger, so the friend is picked up first; the tile (1, 2) is free for
      // it.
      RescueUnit(actor_, friend_);
      gActionData.targetX = 1;
      gActionData.targetY = 2;
    }
    Act(c.id, c.target);
    gActionData.itemSlot = 0;
    EXPECT_EQ(ApplyUnitAction(caller_), c.result);
    EXPECT_EQ(ActiveUnit(), actor_);
    EXPECT_EQ((actor_->state & kUnitDoneForTurn) != 0, c.done);
    EXPECT_EQ(caller_->holdCount != 0, c.waitsFor);
  }
}

TEST_F(UnitActionTest, ActionsWithoutTheirSavedSubjectOrTargetDoNothing) {
  struct Case {
    const char* name;
    int subject, id, target, slot, x, y;
  };
  // Each row breaks one precondition of its action. The answer must be 1 with no child started and
  // with the units as they were. Slots 5 and 8 lie just past and well past the five item slots 0
  // to 4.
  const Case cases[] = {
      {"a wait by an empty slot", 5, kUnitActionWait, 0, 0, 0, 0},
      {"an attack on an empty slot", 1, kUnitActionAttack, 140, 0, 0, 0},
      {"a wall attack off the map", 1, kUnitActionAttack, 0, 0, 40, 2},
      {"a steal from slot 5", 1, kUnitActionSteal, 129, 5, 0, 0},
      {"a steal from slot 8", 1, kUnitActionSteal, 129, 8, 0, 0},
      {"a dance for nobody", 1, kUnitActionDance, 0, 0, 0, 0},
      {"a drop of a unit not carried", 1, kUnitActionDrop, 2, 0, 1, 2},
      {"a support without a pair", 1, kUnitActionSupport, 129, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actor_->state = 0;
    actor_->exp = 0;
    gActionData.subject = static_cast<uint8_t>(c.subject);
    Act(c.id, c.target);
    gActionData.itemSlot = static_cast<uint8_t>(c.slot);
    gActionData.targetX = static_cast<uint8_t>(c.x);
    gActionData.targetY = static_cast<uint8_t>(c.y);
    const uint16_t foeItem = target_->items[0];
    EXPECT_EQ(ApplyUnitAction(caller_), 1);
    EXPECT_EQ(caller_->holdCount, 0);
    EXPECT_EQ(actor_->state, 0u);
    // A dance that went through would give 10 experience, so 0 shows that the one without a target
    // was turned down.
    EXPECT_EQ(actor_->exp, 0);
    EXPECT_EQ(target_->items[0], foeItem);
    EXPECT_EQ(friend_->state, 0u);
  }
}

TEST_F(UnitActionTest, OnlySlotsZeroToFourHoldTheActionsItem) {
  for (int slot = 0; slot < 256; ++slot) {
    SCOPED_TRACE(slot);
    gActionData.itemSlot = static_cast<uint8_t>(slot);
    // Slot n holds 0x101 + n, so reading the wrong slot gives a different number. The remainder
    // keeps the write inside the inventory: slot 7 writes 0x103 to index 2, yet the lookup for 7
    // must still give 0.
    actor_->items[slot % kUnitItemSlots] = static_cast<uint16_t>(0x100 | (slot % kUnitItemSlots + 1));
    EXPECT_EQ(ActionSlotItem(actor_), slot < kUnitItemSlots ? 0x100 | (slot + 1) : 0);
  }
}

TEST_F(UnitActionTest, WhenBothFallTheTargetDropsItsItemAndBothAreRecordedAndRemoved) {
  target_->state |= kUnitDropsLastItem;
  target_->items[1] = static_cast<uint16_t>(ItemWithFullUses(kLance));
  // An empty first slot makes the dropped lance land where the check looks for it.
  actor_->items[0] = 0;
  FinishedBattle(0, 0);
  ProcSpawnBlocking(kActionBattleFollowUpScript, caller_);
  EXPECT_GE(FramesUntilGone(kActionBattleFollowUpScript), 0);
  EXPECT_EQ(ItemIndexOf(actor_->items[0]), kLance) << "the winner takes the last item";
  // A fallen player unit keeps its record and is marked dead and hidden, whereas a fallen enemy
  // loses its character, which frees the slot.
  EXPECT_EQ(actor_->state & (kUnitDead | kUnitHidden), kUnitDead | kUnitHidden);
  EXPECT_EQ(target_->character, nullptr);
  EXPECT_EQ(caller_->holdCount, 0);
}

// When both fall, each defeat record names the other, whichever side
// attacked: a non-player unit's character is gone once it is killed.
TEST_F(UnitActionTest, WhenBothFallEachRecordNamesTheOther) {
  for (bool enemyAttacks : {false, true}) {
    SCOPED_TRACE(enemyAttacks ? "an enemy attacker" : "a player attacker");
    ProcSystemInit();
    caller_ = ProcSpawn(kCallerScript, 0);
    MapUnit* hero = Fighter(1, kHero, 2, 2);
    MapUnit* foe = Fighter(129, kFoe, 3, 2);
    // The battle roles are swapped while the slots stay the same, so the hero is the attacker in
    // one round and the defender in the other.
    actor_ = enemyAttacks ? foe : hero;
    target_ = enemyAttacks ? hero : foe;
    // Clears what the first round wrote; otherwise the second round would pass on the old value.
    WriteRecordField(GetCharacterRecord(kHero), kRecordDefeatOpponent, 0);
    FinishedBattle(0, 0);
    ProcSpawnBlocking(kActionBattleFollowUpScript, caller_);
    EXPECT_GE(FramesUntilGone(kActionBattleFollowUpScript), 0);
    ASSERT_NE(GetCharacterRecord(kHero), nullptr);
    EXPECT_EQ(ReadRecordField(GetCharacterRecord(kHero), kRecordDefeatOpponent), static_cast<uint32_t>(kFoe));
  }
}

TEST_F(UnitActionTest, OnlyAPlayerWinnerGetsTheDroppedItem) {
  struct Case {
    const char* name;
    int actorHp, targetHp;
    bool drops;  // the defeated unit's bit 0x1000
    bool gained;
  };
  // A drop needs three things at once: the enemy has fallen, its bit is set, and the winner is a
  // player unit. Each row after the first takes one of these away.
  const Case cases[] = {
      {"the enemy falls", 10, 0, true, true},
      {"the enemy falls without the bit", 10, 0, false, false},
      {"the player falls", 0, 10, true, false},
      {"nobody falls", 10, 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    caller_ = ProcSpawn(kCallerScript, 0);
    actor_ = Fighter(1, kHero, 2, 2);
    target_ = Fighter(129, kFoe, 3, 2);
    actor_->items[0] = 0;
    target_->items[0] = static_cast<uint16_t>(ItemWithFullUses(kLance));
    // Both sides get the bit, so in the row where the player falls it is the side that decides and
    // not a missing bit.
    actor_->state = target_->state = c.drops ? kUnitDropsLastItem : 0;
    FinishedBattle(c.actorHp, c.targetHp);
    ProcSpawnBlocking(kActionBattleFollowUpScript, caller_);
    EXPECT_GE(FramesUntilGone(kActionBattleFollowUpScript), 0);
    EXPECT_EQ(actor_->items[0] != 0, c.gained);
  }
}

TEST_F(UnitActionTest, AWallOrSnagNeverDropsAnything) {
  actor_->items[0] = 0;
  Act(kUnitActionAttack, 0);
  FinishedBattle(10, 0);
  // These lines must come after FinishedBattle, which fills gBattleTarget from target_. Id 0
  // stands for a wall or snag, and the drop bit and the lance are set on it so that only the id
  // can prevent the drop.
  gBattleTarget.unit.id = 0;
  gBattleTarget.unit.state = kUnitDropsLastItem;
  gBattleTarget.unit.items[0] = static_cast<uint16_t>(ItemWithFullUses(kLance));
  ProcSpawnBlocking(kActionBattleFollowUpScript, caller_);
  EXPECT_GE(FramesUntilGone(kActionBattleFollowUpScript), 0);
  EXPECT_EQ(actor_->items[0], 0);
  EXPECT_EQ(actor_->state & kUnitDead, 0u);
}

TEST_F(UnitActionTest, AFallenCarriersPassengerIsThrownInAnElevenFrameArcAndLives) {
  struct Case {
    const char* name;
    int carrierTerrain;
    int landX, landY;
  };
  const Case cases[] = {
      // The fallen carrier's tile is free again and nearest.
      {"onto the carrier's tile", 1, 3, 2},
      // Ties at distance 1 go to the lowest row; the attacker holds (2, 2).
      {"off deep water", kDeepWater, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    caller_ = ProcSpawn(kCallerScript, 0);
    target_ = Fighter(129, kFoe, 3, 2);
    MapUnit* passenger = Fighter(130, kFoe, 3, 2);
    // The carrier has to be on the unit map for the first case to mean anything: its tile must
    // become free through its fall before the passenger can land there.
    gBattleMapGrids.UnitMap[2][3] = target_->id;
    gBattleMapGrids.TerrainMap[2][3] = static_cast<uint8_t>(c.carrierTerrain);
    RescueUnit(target_, passenger);
    FinishedBattle(10, 0);
    ProcSpawnBlocking(kActionBattleFollowUpScript, caller_);
    // The throw starts some frames into the follow-up, so the tree is stepped until the script
    // appears, ten frames at most.
    for (int frame = 0; frame < 10 && !ProcFindByScript(kThrowCarriedUnitScript); ++frame) {
      ProcRunTree(gProcTreeRoots[0]);
    }
    ASSERT_NE(ProcFindByScript(kThrowCarriedUnitScript), nullptr);
    EXPECT_EQ(passenger->state & kUnitCarried, 0u) << "the passenger lands as the throw starts";
    EXPECT_EQ(passenger->x, c.landX);
    EXPECT_EQ(passenger->y, c.landY);
    // The arc's first frame is drawn as the throw starts; ten more, the
    // landing, and a frame before the maps are refreshed.
    EXPECT_EQ(FramesUntilGone(kThrowCarriedUnitScript), kThrowFrames + 1);
    EXPECT_GE(FramesUntilGone(kActionBattleFollowUpScript), 0);
    // The carrier's slot is emptied while the passenger, which shared its tile and side, keeps its
    // character and HP.
    EXPECT_EQ(target_->character, nullptr);
    EXPECT_NE(passenger->character, nullptr);
    EXPECT_GT(passenger->hp, 0);
    EXPECT_EQ(caller_->holdCount, 0);
  }
}

TEST_F(UnitActionTest, ADropOntoAnUnseenUnitKeepsThePassenger) {
  RescueUnit(actor_, friend_);
  Act(kUnitActionDrop, friend_->id);
  gActionData.targetX = 1;
  gActionData.targetY = 2;
  // The grids are indexed row first, so [2][1] is the drop tile (1, 2).
  gBattleMapGrids.HiddenMap[2][1] = 1;
  // The call gives 0 here just as it does for a drop that works, so the result alone does not tell
  // whether the passenger was put down.
  EXPECT_EQ(ApplyUnitAction(caller_), 0);
  EXPECT_EQ(actor_->rescue, friend_->id);
  EXPECT_EQ(friend_->state & kUnitCarried, kUnitCarried);
  EXPECT_EQ(ProcFindByScript(kDropFollowUpScript), nullptr);

  gBattleMapGrids.HiddenMap[2][1] = 0;
  // gActionData is unchanged, so the same drop is tried again and goes through now that the tile
  // hides nobody.
  EXPECT_EQ(ApplyUnitAction(caller_), 0);
  EXPECT_EQ(actor_->rescue, 0);
  EXPECT_EQ(friend_->x, 1);
  EXPECT_EQ(friend_->y, 2);
  EXPECT_GE(FramesUntilGone(kDropFollowUpScript), 0);
  EXPECT_GE(FramesUntilGone(kKoidoScript), 0) << "the slide ends a frame after its sprite stops";
  EXPECT_EQ(caller_->holdCount, 0);
}

TEST_F(UnitActionTest, StealingTakesItemsOrGoldAndTheLastItemsDropBit) {
  struct Case {
    const char* name;
    int slot;
    int gold;          // party gold gained
    int subjectGains;  // kind the thief receives, 0 none
    bool bitKept;
  };
  // Taking the gold bag from slot 1 raises the party's gold from 100 to 600 and puts nothing in
  // the thief's inventory. It was the last item, so the drop bit goes with it. Taking the lance
  // from slot 0 moves the bag up to slot 0, and the bit stays with it.
  const Case cases[] = {
      {"the last item, gold", 1, kGoldWorth, 0, false},
      {"an item before the last", 0, 0, kLance, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPlayState.gold = 100;
    actor_->items[0] = 0;
    target_->items[0] = static_cast<uint16_t>(ItemWithFullUses(kLance));
    target_->items[1] = static_cast<uint16_t>(ItemWithFullUses(kGoldBag));
    target_->state = kUnitDropsLastItem;
    Act(kUnitActionSteal, target_->id);
    gActionData.itemSlot = static_cast<uint8_t>(c.slot);
    EXPECT_EQ(ApplyUnitAction(caller_), 0);
    EXPECT_EQ(static_cast<int>(gPlayState.gold), 100 + c.gold);
    EXPECT_EQ(ItemIndexOf(actor_->items[0]), c.subjectGains);
    EXPECT_EQ((target_->state & kUnitDropsLastItem) != 0, c.bitKept);
    EXPECT_EQ(target_->items[1], 0) << "the gap closes";
  }
}

TEST_F(UnitActionTest, ASupportRaisesBothAndEqualisesTheirPoints) {
  actor_->supports[0] = 80;
  friend_->supports[0] = 60;
  Act(kUnitActionSupport, friend_->id);
  EXPECT_EQ(ApplyUnitAction(caller_), 0);
  // Both end one above the higher value: 80 and 60 become 81 and 81, not 81 and 61.
  EXPECT_EQ(actor_->supports[0], 81);
  EXPECT_EQ(friend_->supports[0], 81);
  // The growth count goes by something other than points gained, as friend_ alone rises by 21
  // here.
  EXPECT_EQ(gPlayState.supportGrowth, 2);
}

TEST_F(UnitActionTest, ARescueTakesTheTargetOntoTheRescuersTile) {
  Act(kUnitActionRescue, friend_->id);
  EXPECT_EQ(ApplyUnitAction(caller_), 0);
  EXPECT_EQ(actor_->rescue, friend_->id);
  EXPECT_EQ(actor_->state & kUnitCarrying, kUnitCarrying);
  // The passenger is hidden but takes the rescuer's position, so its old tile (2, 3) is no longer
  // where it is found.
  EXPECT_EQ(friend_->state & (kUnitCarried | kUnitHidden), kUnitCarried | kUnitHidden);
  EXPECT_EQ(friend_->x, actor_->x);
  EXPECT_EQ(friend_->y, actor_->y);
}

TEST_F(UnitActionTest, ADanceLetsTheTargetActAgain) {
  // The dance must clear the three turn bits but leave kUnitUndeployed alone, which shows that it
  // does not simply set the state to 0.
  friend_->state = kUnitActed | kUnitDoneForTurn | 0x400 | kUnitUndeployed;
  Act(kUnitActionDance, friend_->id);
  EXPECT_EQ(ApplyUnitAction(caller_), 0);
  EXPECT_EQ(friend_->state, kUnitUndeployed);
  EXPECT_EQ(gBattleConfig & kBattleItemEffect, kBattleItemEffect);
  EXPECT_EQ(actor_->exp, 10);
}

TEST_F(UnitActionTest, AnArenaLossKillsTheUnitAndTheOpponentNeverFalls) {
  SetActiveUnitPointer(actor_);
  FinishedBattle(0, 0);
  // FinishedBattle writes HP only to the battle copy, so the unit's own HP is set to 0 separately.
  actor_->hp = 0;
  Act(kUnitActionArena, 0);
  EXPECT_EQ(ApplyUnitAction(caller_), 0);
  EXPECT_GE(FramesUntilGone(kArenaActionFollowUpScript), 0);
  // The opponent entered with 0 HP and is brought back to 1, with a maximum of 1 as well, so even
  // when both are down only the player's unit dies.
  EXPECT_EQ(gBattleTarget.unit.hp, 1);
  EXPECT_EQ(gBattleTarget.unit.maxHp, 1);
  EXPECT_EQ(actor_->state & kUnitDead, kUnitDead);
}

TEST_F(UnitActionTest, ACapturedRandomStateRollsTheSameAfterRestoring) {
  for (int draws : {0, 1, 7, 40}) {
    SCOPED_TRACE(draws);
    CaptureActionRandomState();
    // The array size equals the largest draw count in the list above; a larger count needs a
    // larger array.
    int first[40];
    for (int n = 0; n < draws; ++n) first[n] = RandomBelow(1000);
    // Replaying the same number of draws must give the same rolls. The state is not restored again
    // after that, so the next round starts further along the sequence.
    RestoreActionRandomState();
    for (int n = 0; n < draws; ++n) EXPECT_EQ(RandomBelow(1000), first[n]) << n;
  }
}

TEST_F(UnitActionTest, AFallenPlayerUnitLosesItsSupportsOnItsOwnSide) {
  actor_->supports[0] = 50;
  friend_->supports[0] = 50;
  KillUnit(actor_);
  EXPECT_EQ(actor_->state & (kUnitDead | kUnitHidden), kUnitDead | kUnitHidden);
  EXPECT_EQ(actor_->supports[0], 0);
  // The bond is kept on both units, so a death has to clear the partner's points too and not just
  // those of the fallen unit.
  EXPECT_EQ(friend_->supports[0], 0);
  KillUnit(target_);
  EXPECT_EQ(target_->character, nullptr);
}

}  // namespace
