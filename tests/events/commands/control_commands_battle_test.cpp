// Scripted battles from event scripts: strike records from the value queue,
// battles computed at once while the screen is faded, and battles shown
// with the event waiting for them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_setup.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "events/commands/control_commands.h"
#include "events/event_interpreter.h"
#include "rules/mapview/move_unit.h"
#include "tests/harness/battle/battle_fixture.h"
#include "tests/harness/event_script.h"

namespace {

using namespace battle_test;

uint16_t U(int value) { return static_cast<uint16_t>(value); }

// A strike value of the queue: side, HP change and attributes.
uint32_t Strike(int side, int hp, int attributes = 0) {
  return static_cast<uint32_t>(side) | static_cast<uint32_t>(hp) << 8 |
         static_cast<uint32_t>(attributes) << 16;
}

class EventBattleTest : public BattleTest {
 public:
  void SetUp() override {
    BattleTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
    logicLock = 0;
    while (GetEventSlot(kEventSlotQueueCount)) PopEventQueueValue();
    std::memset(gScriptedStrikeRecords, 0, sizeof gScriptedStrikeRecords);
    ClearEventBattleAnimFlag();
  }
  void TearDown() override {
    EndAllEvents();
    BattleTest::TearDown();
  }

  // Starts `command` followed by a marker in slot 1 as a system event, with
  // the given extra flags, and runs one frame.
  void Start(const EventScript& command, uint16_t flags = 0) {
    EventScript script;
    for (const uint16_t half : command.Halves()) script.Raw(half);
    script.SetSlot(1, 1).Sleep(0, 100).End();
    SetEventSlot(1, 0);
    const uint32_t address = script.Place(rom_.Builder());
    rom_.Install();
    StartEvent(ConsoleAddress<const uint8_t>(address), kEventKindSystem);
    Proc* event = FindMainEventProc();
    ASSERT_NE(event, nullptr);
    // Only the flags the case gives: a fully faded display would add one.
    EventOf(event)->flags = static_cast<uint16_t>((EventOf(event)->flags & ~kEventFlagScreenFaded) | flags);
    Frame();
  }
  void Frame() {
    FeedKeyState(gKeyState, 0);
    ProcRunTree(gProcTreeRoots[3]);
  }
  static uint32_t Slot(int n) { return GetEventSlot(n); }
  static uint8_t EventTag() { return FindMainEventProc()->tag; }
};

// Each queued value before the end value becomes one record; the slot after
// the last record is marked as the end and keeps its other bits.
TEST_F(EventBattleTest, StrikeRecordsFromTheQueue) {
  struct Case {
    const char* name;
    std::vector<uint32_t> values;
    std::vector<uint32_t> records;  // the end slot included
  };
  const Case cases[] = {
      {"attributes, HP change and the first strike",
       {Strike(0, 7, 0x0003), Strike(0, 0x20, 0x8001)},
       {0x07080003, 0x20008001, 0xAA82AAAA}},
      {"the target side",
       {Strike(1, 5), Strike(0, 6), Strike(1, 0)},
       {0x05480000, 0x06000000, 0x00400000, 0xAA82AAAA}},
      {"values after the end value give nothing",
       {Strike(0, 1), Strike(255, 0), Strike(1, 9)},
       {0x01080000, 0xAA82AAAA}},
      {"an end value first", {Strike(255, 3, 0xFFFF)}, {0xAA82AAAA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    for (uint32_t& record : gScriptedStrikeRecords) record = 0xAAAAAAAA;
    for (uint32_t value : c.values) PushEventQueueValue(value);
    Start(EventScript().Op(0x3F, 2, {0, 0, 0}));
    EXPECT_EQ(Slot(1), 1u) << "variant 2 goes on in the same frame";
    std::vector<uint32_t> records(gScriptedStrikeRecords, gScriptedStrikeRecords + c.records.size());
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(gActionData.scriptedStrikes, reinterpret_cast<const uint8_t*>(gScriptedStrikeRecords));
    EXPECT_EQ(Slot(kEventSlotQueueCount), 0u);
  }
}

// A full queue of 30 values leaves 30 records and the end inside the buffer.
TEST_F(EventBattleTest, AFullQueueFitsTheRecords) {
  gScriptedStrikeRecords[kScriptedStrikeRecordCount - 1] = 0x12345678;
  for (int i = 0; i < kEventValueQueueCapacity; ++i) PushEventQueueValue(Strike(i & 1, i));
  Start(EventScript().Op(0x3F, 2, {0, 0, 0}));
  EXPECT_EQ(gScriptedStrikeRecords[29], 0x1D400000u);
  EXPECT_EQ(gScriptedStrikeRecords[30], 0x800000u);
  EXPECT_EQ(gScriptedStrikeRecords[31], 0x12345678u);
}

// While the screen is faded the battle is computed and applied at once:
// no waiting process, no display, and nothing left marked.
TEST_F(EventBattleTest, AFadedBattleAppliesHpWithoutDisplay) {
  PushEventQueueValue(Strike(0, 7));
  PushEventQueueValue(Strike(1, 4));
  PushEventQueueValue(Strike(255, 0));
  Start(EventScript().Op(0x3F, 0, {kHero, kFoe, 0}), kEventFlagScreenFaded);
  EXPECT_EQ(target_->hp, 23);
  EXPECT_EQ(actor_->hp, 26);
  EXPECT_EQ(EventTag(), 6);
  EXPECT_EQ(FindMainEventProc()->holdCount, 0) << "no waiting process";
  EXPECT_FALSE(IsEventBattleAnim());
  EXPECT_EQ(gActionData.scriptedStrikes, nullptr);
  Frame();
  EXPECT_EQ(Slot(1), 1u);
}

// A weapon given for the battle replaces the actor's first item only while
// the battle lasts.
TEST_F(EventBattleTest, AGivenWeaponIsPutBack) {
  Arm(actor_, kLance);
  PushEventQueueValue(Strike(0, 9));
  Start(EventScript().Op(0x3F, 0, {kHero, kFoe, kSword}), kEventFlagSkipping);
  EXPECT_EQ(target_->hp, 21);
  EXPECT_EQ(gBattleActor.weapon, ItemWithFullUses(kSword));
  EXPECT_EQ(actor_->items[0], ItemWithFullUses(kLance));
}

// An item that is not a weapon plays the records as they are: each one is
// copied, the end marker with them, and a second end behind it.
TEST_F(EventBattleTest, AnItemBattleCopiesTheRecordsAndASecondEnd) {
  PushEventQueueValue(Strike(0, 5, 0x0002));
  PushEventQueueValue(Strike(1, 3));
  Start(EventScript().Op(0x3F, 0, {kHero, kFoe, kStaff}), kEventFlagScreenFaded);
  EXPECT_EQ(gStrikeList.entries[0], 0x05080002u);
  EXPECT_EQ(gStrikeList.entries[1], 0x03400000u);
  EXPECT_EQ(gStrikeList.entries[2] & kStrikeListEnd, kStrikeListEnd);
  EXPECT_EQ(gStrikeList.entries[3] & kStrikeListEnd, kStrikeListEnd);
  EXPECT_EQ(gBattleActor.weapon, kStaff + 256);
}

// A shown battle runs on the map; when the display is over (the map battle
// holds the game logic until its fallen unit has faded) its results apply, a
// fallen unit is hidden and dead, and the event's tag is back to 6.
TEST_F(EventBattleTest, AShownBattleAppliesItsResultsWhenItEnds) {
  MoveUnitClearSlots();
  PushEventQueueValue(Strike(0, 30));
  Start(EventScript().Op(0x3F, 0, {kHero, kFoe, 0}));
  for (int i = 0; i < 600 && Slot(1) == 0; ++i) {
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);  // the fallen unit's fade
    Frame();
  }
  EXPECT_EQ(Slot(1), 1u);
  EXPECT_EQ(EventTag(), 6);
  EXPECT_TRUE(gBattleConfig & kBattleOnMap);
  EXPECT_FALSE(IsEventBattleAnim()) << "the scene's set-up clears it, even when the battle stays on the map";
  EXPECT_EQ(target_->hp, 0);
  EXPECT_EQ(target_->state & (kUnitHidden | kUnitDead), kUnitHidden | kUnitDead);
  EXPECT_EQ(actor_->hp, 30);
  EXPECT_EQ(actor_->state, 0u) << "back on its tile, not marked as having acted";
  EXPECT_EQ(gBattleMapGrids.UnitMap[2][2], actor_->id);
  EXPECT_EQ(gActionData.scriptedStrikes, nullptr);
}

// A battle whose unit is missing is passed over with one log line.
TEST_F(EventBattleTest, AMissingUnitPassesOverTheBattle) {
  struct Case {
    const char* name;
    EventScript command;
  };
  const Case cases[] = {
      {"0x3F actor", EventScript().Op(0x3F, 0, {99, kFoe, 0})},
      {"0x3F target on an empty slot-B tile", EventScript().Op(0x3F, 1, {kHero, U(-1), 0})},
      {"0x40", EventScript().Op(0x40, 0, {99, kSword, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    SetEventSlot(kEventSlotTile, 0x00090009);
    StderrCapture capture;
    Start(c.command);
    EXPECT_NE(capture.Take(), "");
    EXPECT_EQ(EventTag(), 6);
    EXPECT_EQ(FindMainEventProc()->holdCount, 0);
    EXPECT_EQ(target_->hp, 30);
    Frame();
    EXPECT_EQ(Slot(1), 1u);
  }
}

}  // namespace
