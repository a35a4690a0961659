// Units stopping on traps: disarming, collecting, the tile and hidden trap
// damage with its display and defeat, the after-move check with canto
// units and the suspend save it writes first, drops and throws.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/traps.h"
#include "rules/unit_inventory.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/map_effect_rom.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

// The item a collector gains from a hidden trap.
constexpr int kTrapItem = 122;
// This and the next three are ability bits, given to character 1 through Load. They can be
// combined, as in the case of a collector that is also immune.
constexpr uint32_t kLockPicking = 0x8;
constexpr uint32_t kImmune = 0x4;
constexpr uint32_t kCollector = 0x2000000;
constexpr uint32_t kCanto = 0x2;
constexpr int kTrapRemovedSound = 177;
// An option bit that silences the sound of a removed trap; set through GameOptions().
constexpr uint32_t kTrapsStepOnSoundEffectsOff = 1u << 9;

// A parent that does nothing but wait. Effects started under it raise its hold count, which is how
// RunUntilSettled knows when they are over.
const ProcCommand kTrapsStepOnIdleScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class TrapStepOnTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ProcSystemInit();
    InitDefaultFont();  // the trap notices draw their text
    // The sound is registered so that TakeSound can tell whether it was played.
    AddSilentSounds({kTrapRemovedSound});
    PutEndingTrapEffectAnimations(rom_.Builder());  // the trap effects wait for theirs
  }

  // Character 1 with `abilities`; character 2 plain, for passengers.
  void Load(uint32_t abilities) {
    // The sheets must be in place before LoadMap, and units are placed after it, so tests call
    // Load before AddTrap and Place.
    CharacterSheet sheet = Character(1, 1);
    sheet.abilities = abilities;
    rom_.PutCharacter(1, sheet);
    rom_.PutCharacter(2, Character(2, 1));
    rom_.PutClass(1, Class(1));
    rom_.PutItem(kTrapItem, Item(kTrapItem, 0, 0, 3, 10));
    rom_.PutItem(1, Item(1, 0, 0, 40, 10));
    std::array<int8_t, rules_rom::kTerrainCount> costs;  // where a thrown passenger may land
    costs.fill(1);
    rom_.PutFixedCostTable(rules_rom::kDropSearchCostTable, costs);
    // 70 and 71 are the two notices the tests look for; 69 is a filler used below to displace the
    // last message.
    PlaceMessageTable(rom_.Builder(),
                      std::map<int, std::string>{{69, "-"}, {70, "Disarmed"}, {71, "Collected"}});
    AddChapterMap(0, MapPlan{});
    StderrCapture log;
    LoadMap(0);
    // The text buffer keeps the last message; another one makes the next
    // notice decode afresh.
    GetMessageText(69);
    // Emptied so that Notice() returns an empty string unless a notice is really shown.
    std::memset(gMessageTextArea.decoded, 0, sizeof gMessageTextArea.decoded);
  }

  // The record is wiped first, so state bits, rescue links and items of an earlier case do not
  // carry over. The unit is not entered in the map grids; tests that need it there refresh them.
  static MapUnit* Place(int id, int character, int x, int y, int hp) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = 40;
    unit->hp = static_cast<int8_t>(hp);
    return unit;
  }

  // Fills the inventory from the first slot without gaps. A count of 5 makes it full.
  static void GiveItems(MapUnit* unit, int count) {
    for (int n = 0; n < count; ++n) unit->items[n] = static_cast<uint16_t>(ItemWithFullUses(1));
  }

  // Runs process tree 3 until only the idle parent is left; a notice closes
  // by itself within 240 frames.
  static void RunUntilSettled(Proc* parent) {
    // The limit of 300 frames leaves room beyond the 240 a notice may take and keeps a stuck
    // effect from hanging the test.
    for (int frame = 0; frame < 300 && parent->holdCount; ++frame) ProcRunTree(gProcTreeRoots[3]);
    // A failed assertion leaves this helper alone; the calling test goes on with its own checks.
    ASSERT_EQ(parent->holdCount, 0);
  }

  static std::string Notice() { return gMessageTextArea.decoded; }
  // The first word of the strike list: flags in the low bits, damage from kStrikeDamageShift
  // upwards.
  static uint32_t FirstStrike() { return gStrikeList.entries[0]; }
};

TEST_F(TrapStepOnTest, WhatEachUnitDoesToEachTrap) {
  // What is expected to happen; the checks after the run are all derived from this one value.
  enum Outcome { kNothing, kDisarmed, kCollected, kHurt };
  struct Case {
    const char* name;
    int kind;
    uint32_t abilities;
    int items;
    int mode;
    Outcome outcome;
  };
  // Lock picking acts on the timed tile trap and on neither the tile trap nor the directional one.
  // For hidden traps, collecting is tried before immunity, so a unit with both abilities still
  // gets the item. With five items there is no room, and the trap then does nothing and stays.
  const std::vector<Case> cases = {
      {"timed tile trap, lock picker", kTrapTileHazard, kLockPicking, 1, kTrapStepMove, kDisarmed},
      {"timed tile trap, anyone else", kTrapTileHazard, 0, 1, kTrapStepMove, kNothing},
      {"tile trap", kTrapMapObject, 0, 1, kTrapStepMove, kHurt},
      {"tile trap after a drop", kTrapMapObject, 0, 1, kTrapStepDrop, kHurt},
      {"tile trap after an item move", kTrapMapObject, 0, 1, kTrapStepItemMove, kHurt},
      {"tile trap after a throw", kTrapMapObject, 0, 1, kTrapStepThrow, kHurt},
      {"tile trap, lock picker too", kTrapMapObject, kLockPicking, 1, kTrapStepMove, kHurt},
      {"hidden trap", kTrapHiddenTile, 0, 1, kTrapStepMove, kHurt},
      {"hidden trap, immune unit", kTrapHiddenTile, kImmune, 1, kTrapStepMove, kNothing},
      {"hidden trap, collector", kTrapHiddenTile, kCollector, 4, kTrapStepMove, kCollected},
      {"hidden trap, collector with a full inventory", kTrapHiddenTile, kCollector, 5, kTrapStepMove,
       kNothing},
      {"hidden trap, collector also immune", kTrapHiddenTile, kCollector | kImmune, 1, kTrapStepMove,
       kCollected},
      {"ballista", kTrapBallista, kLockPicking | kCollector, 1, kTrapStepMove, kNothing},
      {"directional trap", kTrapLineHazard, kLockPicking, 1, kTrapStepMove, kNothing},
      {"value entry", kTrapValueObject, 0, 1, kTrapStepMove, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    // Restarting the process system drops the previous case's idle parent.
    ProcSystemInit();
    Load(c.abilities);
    AddTrap(7, 7, kTrapLight, 3);  // an entry elsewhere stays
    AddTrap(4, 5, c.kind, 0);
    MapUnit* unit = Place(1, 1, 4, 5, 30);
    GiveItems(unit, c.items);
    SetActiveUnitPointer(unit);
    Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
    // The answer is 0 even when the trap does nothing to the unit, so the return value does not
    // tell the outcomes apart.
    EXPECT_EQ(TriggerTrapEffect(parent, unit, c.mode), 0);
    // The notice and the damage are played by processes, so the results can be checked after these
    // have finished and not before.
    RunUntilSettled(parent);

    // Tile traps stay for the next unit; the others go when they act.
    const bool removed = c.outcome != kNothing && c.kind != kTrapMapObject;
    EXPECT_EQ(GetTrapAt(4, 5) == nullptr, removed);
    EXPECT_EQ(TakeSound(kTrapRemovedSound), c.outcome == kDisarmed || c.outcome == kCollected);
    EXPECT_NE(GetTrapAt(7, 7), nullptr);
    EXPECT_EQ(Notice(), c.outcome == kDisarmed ? "Disarmed" : c.outcome == kCollected ? "Collected" : "");
    EXPECT_EQ(UnitItemCount(unit), c.items + (c.outcome == kCollected ? 1 : 0));
    if (c.outcome == kCollected) {
      // The new item goes into the first free slot; its low byte is the item kind.
      EXPECT_EQ(unit->items[c.items] & 0xFF, kTrapItem);
    }
    // A trap takes 10 hp: 30 becomes 20.
    EXPECT_EQ(unit->hp, c.outcome == kHurt ? 20 : 30);
    if (c.outcome == kHurt) {
      EXPECT_EQ(gActionData.targetDetail, 10);
      // The strike list gets the same 10 as the action data, for the display. With 30 hp the unit
      // survives, so neither the critical nor the end flag is set.
      EXPECT_EQ(FirstStrike() >> kStrikeDamageShift, 10u);
      EXPECT_EQ(FirstStrike() & (kStrikeCritical | kStrikeBattleEnds), 0u);
    }
  }
}

TEST_F(TrapStepOnTest, ARemovedTrapIsSilentWithSoundEffectsOff) {
  struct Case {
    const char* name;
    int kind;
    uint32_t abilities;
  };
  const Case cases[] = {{"disarmed", kTrapTileHazard, kLockPicking},
                        {"collected", kTrapHiddenTile, kCollector}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    ProcSystemInit();
    Load(c.abilities);
    // Set after Load and just before the trap acts, then cleared at the end of the case because
    // the options are shared by all tests.
    GameOptions() |= kTrapsStepOnSoundEffectsOff;
    AddTrap(4, 5, c.kind, 0);
    MapUnit* unit = Place(1, 1, 4, 5, 30);
    SetActiveUnitPointer(unit);
    Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
    TriggerTrapEffect(parent, unit, kTrapStepMove);
    RunUntilSettled(parent);
    EXPECT_EQ(GetTrapAt(4, 5), nullptr);
    // The trap is gone all the same: the option affects the sound and not the removal.
    EXPECT_FALSE(TakeSound(kTrapRemovedSound));
    GameOptions() &= ~kTrapsStepOnSoundEffectsOff;
  }
}

TEST_F(TrapStepOnTest, TenHpOrLessFallsWithACriticalStrike) {
  // 11 is the lowest hp that survives, with 1 left; 10 falls exactly; 4 falls with less hp than
  // the trap deals.
  for (const int hp : {11, 10, 4}) {
    SCOPED_TRACE(hp);
    WipeAllUnitRecords();
    ProcSystemInit();
    Load(0);
    AddTrap(4, 5, kTrapMapObject, 0);
    MapUnit* unit = Place(1, 1, 4, 5, hp);
    // A different unit is the active one, so that the check at the end can show whether the defeat
    // gave that role back.
    MapUnit* other = Place(3, 2, 0, 0, 20);
    // Both units are entered in the grids before one of them falls.
    RefreshUnitAndFogMaps();
    SetActiveUnitPointer(other);
    Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
    TriggerTrapEffect(parent, unit, kTrapStepMove);
    RunUntilSettled(parent);

    const bool falls = hp <= 10;
    EXPECT_EQ(unit->hp, falls ? 0 : hp - 10);
    EXPECT_EQ((unit->state & kUnitDead) != 0, falls);
    // A fatal hit sets both flags together, a survived one neither.
    EXPECT_EQ(FirstStrike() & (kStrikeCritical | kStrikeBattleEnds),
              falls ? kStrikeCritical | kStrikeBattleEnds : 0u);
    // The recorded damage is capped at the hp the unit had: 4 hp shows 4, while 11 hp shows the
    // full 10.
    EXPECT_EQ(FirstStrike() >> kStrikeDamageShift, static_cast<uint32_t>(falls ? hp : 10));
    EXPECT_EQ(ActiveUnit(), other);  // the fallen unit was active only for its defeat
  }
}

TEST_F(TrapStepOnTest, AFallenCarriersPassengerIsThrownOntoTheSameTrap) {
  Load(0);
  AddTrap(4, 5, kTrapMapObject, 0);
  // With 5 hp the carrier is sure to fall to the 10 damage.
  MapUnit* unit = Place(1, 1, 4, 5, 5);
  MapUnit* passenger = Place(2, 2, 4, 5, 20);
  // Carrier and passenger are linked both ways by slot number, and the passenger is hidden because
  // it is off the grids.
  unit->state |= kUnitCarrying;
  unit->rescue = 2;
  passenger->state |= kUnitCarried | kUnitHidden;
  passenger->rescue = 1;
  RefreshUnitAndFogMaps();
  Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
  TriggerTrapEffect(parent, unit, kTrapStepMove);
  // One run covers the whole chain: the carrier's damage and defeat, the throw, and the trap
  // acting again on the passenger. The parent stays held until the last of them ends.
  RunUntilSettled(parent);
  EXPECT_NE(unit->state & kUnitDead, 0u);
  EXPECT_EQ(passenger->state & kUnitCarried, 0u);
  // The carrier's tile is the nearest free one, and its trap stays.
  EXPECT_EQ(passenger->x, 4);
  EXPECT_EQ(passenger->y, 5);
  // 20 less 10: the passenger is hurt by the trap that felled its carrier.
  EXPECT_EQ(passenger->hp, 10);
}

class TrapAfterMoveTest : public TrapStepOnTest {
 protected:
  // The save memory that records writes has to be installed first, so that the formatting is done
  // on it. Without a formatted save memory the suspend save could not be checked.
  void SetUp() override {
    TrapStepOnTest::SetUp();
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
  }
};

// The check answers 1 when there is nothing to do, and 0 when it has started an effect. A start
// also marks the suspend point, sets the action to 1 and writes a suspend save.
TEST_F(TrapAfterMoveTest, WhenTheActiveUnitMeetsItsTrap) {
  struct Case {
    const char* name;
    int kind;  // 0: no trap
    uint32_t abilities;
    uint32_t state;
    int action;
    int hp;
    bool fires;
  };
  // For a canto unit the trap waits while it may still move: actions 0 and 4 do not fire it, while
  // actions 1 and 3 or state bit 0x40 do. The timed tile trap fires for anyone here, although
  // TriggerTrapEffect then does nothing to a unit without lock picking.
  const std::vector<Case> cases = {
      {"no trap", 0, 0, 0, 0, 30, false},
      {"ballista", kTrapBallista, 0, 0, 0, 30, false},
      {"tile trap", kTrapMapObject, 0, 0, 0, 30, true},
      {"fallen unit", kTrapMapObject, 0, 0, 0, 0, false},
      {"canto unit that may still move", kTrapMapObject, kCanto, 0, 0, 30, false},
      {"canto unit that waited", kTrapMapObject, kCanto, 0, 1, 30, true},
      {"canto unit after action 3", kTrapMapObject, kCanto, 0, 3, 30, true},
      {"canto unit after action 4", kTrapMapObject, kCanto, 0, 4, 30, false},
      {"canto unit done moving", kTrapMapObject, kCanto, 0x40, 0, 30, true},
      {"hidden trap, immune", kTrapHiddenTile, kImmune, 0, 0, 30, false},
      {"hidden trap, full collector", kTrapHiddenTile, kCollector, 0, 0, 30, false},
      {"timed tile trap, anyone", kTrapTileHazard, 0, 0, 0, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    ProcSystemInit();
    Load(c.abilities);
    if (c.kind) AddTrap(4, 5, c.kind, 0);
    MapUnit* unit = Place(1, 1, 4, 5, c.hp);
    unit->state |= c.state;
    // The inventory is full in all cases, which is what keeps the collector's trap from firing.
    GiveItems(unit, 5);
    SetActiveUnitPointer(unit);
    // Starts from zeroed action data, so a suspend point other than 0 must have come from the
    // check.
    gActionData = ActionData{};
    gActionData.actionId = static_cast<uint8_t>(c.action);
    Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
    // Drops writes made during setup, so that the log holds just those of the check.
    FaultySaveRam::ResetLog();
    EXPECT_EQ(CheckTrapAfterMove(parent), c.fires ? 0 : 1);
    EXPECT_EQ(gActionData.suspendPoint, c.fires ? kSuspendPointAfterAction : 0);
    // Without an effect the action is left as it was: action 4 stays 4.
    EXPECT_EQ(gActionData.actionId, c.fires ? 1 : c.action);
    EXPECT_EQ(!FaultySaveRam::Faults().writes.empty(), c.fires) << "the suspend save";
  }
}

TEST_F(TrapAfterMoveTest, TheSuspendSaveIsTakenBeforeTheDamage) {
  Load(0);
  AddTrap(4, 5, kTrapMapObject, 0);
  MapUnit* unit = Place(1, 1, 4, 5, 30);
  SetActiveUnitPointer(unit);
  gActionData = ActionData{};
  Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
  ASSERT_EQ(CheckTrapAfterMove(parent), 0);
  RunUntilSettled(parent);
  // The damage must really have happened, or the reload below would prove nothing.
  ASSERT_EQ(unit->hp, 20);
  ASSERT_TRUE(IsSuspendSaveValid(3));
  // Loading replaces the current state with the saved one. Hp is back at 30, so the save was
  // written before the 10 damage, and the saved suspend point is the one for after an action.
  LoadSuspendedGame(3);
  EXPECT_EQ(UnitBySlot(1)->hp, 30);
  EXPECT_EQ(gActionData.suspendPoint, kSuspendPointAfterAction);
}

TEST_F(TrapStepOnTest, DropsAndThrowsLandOnTraps) {
  struct Case {
    const char* name;
    int kind;
    uint32_t abilities;
    bool drop;
    int expected;  // the step's answer
    int hp;
  };
  // An answer of 1 means no effect was started, 0 that the caller has to wait for one. The timed
  // tile trap answers 0 yet leaves hp at 30, because the effect it starts does nothing to a unit
  // without lock picking.
  const std::vector<Case> cases = {
      {"drop on nothing", 0, 0, true, 1, 30},
      {"drop on a ballista", kTrapBallista, 0, true, 1, 30},
      {"drop on a tile trap", kTrapMapObject, 0, true, 0, 20},
      {"drop on a hidden trap, immune", kTrapHiddenTile, kImmune, true, 1, 30},
      {"drop on a timed tile trap", kTrapTileHazard, 0, true, 0, 30},
      {"throw onto a tile trap", kTrapMapObject, 0, false, 0, 20},
      {"throw onto nothing", 0, 0, false, 1, 30},
      {"throw onto a hidden trap, immune", kTrapHiddenTile, kImmune, false, 1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    ProcSystemInit();
    Load(c.abilities);
    if (c.kind) AddTrap(4, 5, c.kind, 0);
    // The unit is handed to the check directly and is not made the active unit, since a dropped or
    // thrown unit is not the one taking its turn.
    MapUnit* unit = Place(1, 1, 4, 5, 30);
    Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
    EXPECT_EQ(c.drop ? CheckTrapAfterDrop(parent, unit) : CheckTrapAfterThrow(parent, unit), c.expected);
    RunUntilSettled(parent);
    EXPECT_EQ(unit->hp, c.hp);
  }
}

TEST_F(TrapStepOnTest, AnItemMovedTargetMeetsTheTrapUnderIt) {
  Load(0);
  AddTrap(4, 5, kTrapMapObject, 0);
  MapUnit* target = Place(2, 2, 4, 5, 30);
  // The subject stands on a tile without a trap, so damage can reach the target alone.
  Place(1, 1, 0, 0, 30);
  gActionData = ActionData{};
  // The check gets no unit as an argument; it finds the target through the slot number in the
  // action data.
  gActionData.subject = 1;
  gActionData.target = 2;
  Proc* parent = ProcSpawn(kTrapsStepOnIdleScript, 3);
  CheckTrapUnderTarget(parent);
  RunUntilSettled(parent);
  EXPECT_EQ(target->hp, 20);
}

}  // namespace
