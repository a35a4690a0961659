// Event commands on single units, each run from an assembled script: the
// unit on a tile, unit questions, state changes, class changes, area tests,
// range display, selection and the computer players' scripts.
#include "events/commands/unit_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_state.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/events/event_fixture.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Runs single unit commands against a small fixed set of units and checks the handler's result,
// the event slots, the unit records and the map grids. PlaceUnits lays out one unit for each
// situation of interest: alive, dead, not deployed, off the map, and one on each further side.
// Most tests call Dispatch, which hands one command straight to its handler without running a
// frame. Where timing matters, a whole script runs through UnitFrame instead. Units, the active
// unit and the event slots are shared by the rows of a table, so each loop restores what its
// command may have changed or what its answer depends on.
constexpr uint32_t kWalkingTable = 0x08300000;
// Set in SetUp so that the commands stay silent. The range view test clears it to hear the sound.
constexpr uint32_t kUnitCommandsSoundOffOption = 1u << 9;
constexpr int kCharacterByte48 = 0x5A;

// Characters of the fixture: n has default class n + 10.
constexpr int kLord = 1;               // slot 1 at (2, 3)
constexpr int kUnitCommandsEnemy = 2;  // slot 0x81 at (5, 6)
constexpr int kFallen = 3;             // slot 2, dead
constexpr int kReserve = 4;            // slot 3, not deployed
constexpr int kOffMap = 5;             // slot 4, x 255
constexpr int kGuest = 6;              // slot 0x41 at (7, 1)
constexpr int kFourth = 7;             // slot 0xC1 at (8, 1)
// This character has a sheet, since SetUp writes 1 to 10, but no unit. A failure is therefore due
// to the missing unit and not to a missing character.
constexpr int kNobody = 9;             // no unit
// Lies far beyond the ten sheets written, for the class change that needs a sheet and finds none.
constexpr int kWithoutSheet = 0x7FFF;

uint16_t UnitCommandsU(int value) { return static_cast<uint16_t>(value); }
// The column fills the low byte and the row the high byte, so (5, 6) becomes 0x0605.
uint16_t UnitCommandsTile(int x, int y) { return static_cast<uint16_t>(x | y << 8); }

class UnitCommandsTest : public EventTest {
 protected:
  // The sheets and the walking table go into the ROM image before Install, and the sprite table is
  // built from the installed copy. The units come last because their records point at the
  // installed sheets.
  void SetUp() override {
    EventTest::SetUp();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    GameOptions() = kUnitCommandsSoundOffOption;
    // Twenty classes are needed because the default classes of characters 1 to 10 are 11 to 20.
    for (int n = 1; n <= 20; ++n) rom_.PutClass(n, Class(n));
    for (int n = 1; n <= 10; ++n) {
      CharacterSheet sheet = Character(n, n + 10);
      sheet.unread48[0] = kCharacterByte48;
      rom_.PutCharacter(n, sheet);
    }
    move_unit_rom::PutFullTable(rom_.Builder(), kWalkingTable);
    rom_.Install();
    BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(kWalkingTable));
    PlaceUnits();
  }

  // Also called by the army change test to bring back the units that a row removed. The records
  // stay in their table slots, so lord_ and enemy_ point at the same places afterwards.
  void PlaceUnits() {
    lord_ = Unit(0x01, kLord, 2, 3);
    lord_->luck = 7;
    // Class 3 differs both from class 1, which the other units have, and from the lord's default
    // class 11, so a test can tell which of them was used.
    lord_->unitClass = ClassSheetOf(3);
    enemy_ = Unit(0x81, kUnitCommandsEnemy, 5, 6);
    Unit(0x02, kFallen, 9, 9)->state = kUnitDead;
    Unit(0x03, kReserve, 10, 9)->state = kUnitUndeployed;
    Unit(0x04, kOffMap, 255, 0);
    Unit(0x41, kGuest, 7, 1);
    Unit(0xC1, kFourth, 8, 1);
    // Tile lookups go through the grids, which do not follow the records by themselves, so they
    // are rebuilt once all the units stand.
    RefreshUnitAndFogMaps();
    SetActiveUnitPointer(nullptr);
  }

  MapUnit* Unit(int id, int character, int x, int y) {
    MapUnit* unit = UnitBySlot(id);
    // Wiping first clears what an earlier use of the slot left, such as its state and its AI
    // scripts. The grids are not refreshed here, so a caller that needs the unit found by tile has
    // to do it.
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = 20;
    unit->hp = 20;
    return unit;
  }

  // Runs one command on a fresh event and returns its handler's result.
  int Dispatch(const EventScript& command, uint16_t flags = 0) {
    // Works on a copy, so that the caller's command can be used again without a second end marker.
    EventScript script = command;
    script.End();
    const uint8_t* at = Place(script);
    // The previous row's event would otherwise still be there, and FindMainEventProc could return
    // that one.
    EndAllEvents();
    StartEvent(at, kEventKindSystem);
    Proc* proc = FindMainEventProc();
    EXPECT_NE(proc, nullptr);
    if (!proc) return -1;
    // Flags must be set before the handler is called, as no frame runs between the start and the
    // dispatch.
    EventOf(proc)->flags |= flags;
    // Calls the handler with the first halfword of the script, so the result is that of this one
    // command and nothing after it runs.
    return DispatchEventCommand(proc, ReadEventHalf(at));
  }

  // A frame of the event tree and the moving units.
  void UnitFrame() {
    // The sprite lists are emptied each frame so that they do not fill up. The moving units run
    // before the event, so a fade started by a command takes its next step only in the following
    // frame.
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[kMoveUnitProcTree]);
    Frame();
  }

  MapUnit* lord_ = nullptr;
  MapUnit* enemy_ = nullptr;
};

TEST_F(UnitCommandsTest, SkippingPassesOverOnlyTheVisibleCommands) {
  struct Case {
    const char* name;
    EventScript command;
    uint16_t flags;
    int result;
    bool done;
  };
  const Case cases[] = {
      {"ranges", EventScript().Op(0x31, 0, {kUnitCommandsEnemy}), 0, kEventAdvanceYield, true},
      {"ranges, skipping", EventScript().Op(0x31, 0, {kUnitCommandsEnemy}), kEventFlagSkipping, kEventAdvance,
       false},
      {"ranges, text skipped", EventScript().Op(0x31, 0, {kUnitCommandsEnemy}), kEventFlagTextSkipped,
       kEventAdvanceYield, true},
      {"death fade", EventScript().Op(0x34, 13, {kUnitCommandsEnemy}), 0, kEventAdvanceYield, true},
      {"death fade, skipping", EventScript().Op(0x34, 13, {kUnitCommandsEnemy}), kEventFlagSkipping,
       kEventAdvance, false},
      {"death fade, text skipped", EventScript().Op(0x34, 13, {kUnitCommandsEnemy}), kEventFlagTextSkipped,
       kEventAdvanceYield, true},
      {"hide, skipping", EventScript().Op(0x34, 0, {kUnitCommandsEnemy}), kEventFlagSkipping, kEventAdvance,
       true},
      {"select, skipping", EventScript().Op(0x38, 0, {kUnitCommandsEnemy}), kEventFlagSkipping, kEventAdvance,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both signs of success are undone before each row: the enemy is visible again and the lord is
    // active.
    enemy_->state = 0;
    SetActiveUnitPointer(lord_);
    EXPECT_EQ(Dispatch(c.command, c.flags), c.result);
    // One test covers all the commands, since ranges and select make the enemy the active unit
    // while hide and the death fade set its hidden bit.
    const bool done = ActiveUnit() == enemy_ || (enemy_->state & kUnitHidden);
    EXPECT_EQ(done, c.done);
    // Ends a fade that a row started, so that its moving unit does not run on into the next row.
    MoveUnitEndAll();
  }
}

TEST_F(UnitCommandsTest, QueriesAnswerInSlotC) {
  // An absent unit is a plain 0 for the questions whether it exists and whether it lives, while
  // the others fail and leave slot C alone. A position packs x into the low half and y into the
  // high half, so (2, 3) is 0x00030002.
  struct Case {
    const char* name;
    int question;
    int argument;
    int result;
    uint32_t answer;  // slot C; left at 0xAAAA when the command fails
  };
  const Case cases[] = {
      {"exists", 0, kLord, kEventAdvance, 1},
      {"missing: exists", 0, kNobody, kEventAdvance, 0},
      {"character byte 48", 1, kLord, kEventAdvance, kCharacterByte48},
      {"missing: byte 48", 1, kNobody, kEventBadArgument, 0xAAAA},
      {"alive", 2, kLord, kEventAdvance, 1},
      {"dead is not alive", 2, kFallen, kEventAdvance, 0},
      {"missing: alive", 2, kNobody, kEventAdvance, 0},
      {"on the map", 3, kLord, kEventAdvance, 1},
      {"not deployed", 3, kReserve, kEventAdvance, 0},
      {"off the map", 3, kOffMap, kEventAdvance, 0},
      {"missing: on the map", 3, kNobody, kEventBadArgument, 0xAAAA},
      {"active unit is the character", 4, kLord, kEventAdvance, 1},
      {"active unit is another", 4, kUnitCommandsEnemy, kEventAdvance, 0},
      {"missing: active unit", 4, kNobody, kEventBadArgument, 0xAAAA},
      {"player army", 5, kLord, kEventAdvance, 0},
      {"other army", 5, kGuest, kEventAdvance, 1},
      {"enemy army", 5, kUnitCommandsEnemy, kEventAdvance, 2},
      {"fourth side counts as the other army", 5, kFourth, kEventAdvance, 1},
      {"missing: army", 5, kNobody, kEventBadArgument, 0xAAAA},
      {"position", 6, kLord, kEventAdvance, 2 | 3 << 16},
      {"missing: position", 6, kNobody, kEventBadArgument, 0xAAAA},
      {"class", 7, kLord, kEventAdvance, 3},
      {"missing: class", 7, kNobody, kEventBadArgument, 0xAAAA},
      {"luck", 8, kLord, kEventAdvance, 7},
      {"missing: luck", 8, kNobody, kEventBadArgument, 0xAAAA},
      {"no such question", 9, kLord, kEventBadArgument, 0xAAAA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActiveUnitPointer(lord_);
    // None of the answers is 0xAAAA, so finding it afterwards proves that the failing question
    // wrote nothing.
    SetEventSlot(kEventSlotResult, 0xAAAA);
    EXPECT_EQ(Dispatch(EventScript().Op(0x33, c.question, {UnitCommandsU(c.argument)})), c.result);
    EXPECT_EQ(Slot(kEventSlotResult), c.answer);
  }
}

TEST_F(UnitCommandsTest, UnitOnTileGivesItsCharacter) {
  // Variant 0 looks at the tile, while variant 1 ignores it and asks for the active unit. Finding
  // no unit, even off the map, is no error: the answer is 0 and the script goes on.
  struct Case {
    const char* name;
    int variant;
    uint16_t tile;
    MapUnit* active;
    uint32_t answer;
  };
  const Case cases[] = {
      {"unit on the tile", 0, UnitCommandsTile(5, 6), nullptr, kUnitCommandsEnemy},
      {"empty tile", 0, UnitCommandsTile(0, 0), nullptr, 0},
      {"tile off the map", 0, UnitCommandsTile(255, 255), nullptr, 0},
      {"column past the edge", 0, UnitCommandsTile(15, 0), nullptr, 0},
      {"active unit", 1, UnitCommandsTile(5, 6), lord_, kLord},
      {"no active unit", 1, UnitCommandsTile(5, 6), nullptr, 0},
  };
  // Captures the message that a tile off the map writes to stderr, which is checked after the
  // loop.
  StderrCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActiveUnitPointer(c.active);
    SetEventSlot(kEventSlotResult, 0xAAAA);
    EXPECT_EQ(Dispatch(EventScript().Op(0x2E, c.variant, {c.tile})), kEventAdvance);
    EXPECT_EQ(Slot(kEventSlotResult), c.answer);
  }
  EXPECT_NE(log.Take().find("off the map"), std::string::npos);
}

TEST_F(UnitCommandsTest, StateChangesSetTheirMasks) {
  // Each mask is seen from both sides. Hide adds 0x4010001 to 0x2 and show takes the same bits
  // away, leaving the 0x2. For change 8, slot 1 decides: 0 sets bit 0x8, 1 clears it, -1 copies it
  // from bit 0x200000, and 2 leaves it.
  struct Case {
    const char* name;
    int change;
    int32_t slot1;
    uint32_t before;
    uint32_t after;
  };
  const Case cases[] = {
      {"hide", 0, 0, 0x2, 0x4010003},
      {"show", 1, 0, 0x4010003, 0x2},
      {"acted", 6, 0, 0x1, 0x3},
      {"done", 7, 0, 0, 0x40},
      {"undeployed from its copy: set", 8, -1, 0x200000, 0x200008},
      {"undeployed from its copy: clear", 8, -1, 0x8, 0},
      {"undeployed", 8, 0, 0, 0x8},
      {"deployed", 8, 1, 0x9, 0x1},
      {"other values leave it", 8, 2, 0x8, 0x8},
      {"refresh only", 9, 0, 0x40, 0x40},
      {"HP 0 kills", 5, 0, 0, kUnitDead},
      {"HP above 0 keeps it alive", 5, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the whole state word, so a bit set by an earlier row, such as death from HP 0, does
    // not carry over.
    enemy_->state = c.before;
    SetEventSlot(1, static_cast<uint32_t>(c.slot1));
    EXPECT_EQ(Dispatch(EventScript().Op(0x34, c.change, {kUnitCommandsEnemy})), kEventAdvance);
    EXPECT_EQ(enemy_->state, c.after);
  }
}

TEST_F(UnitCommandsTest, HpChangeIsClampedToTheMaximum) {
  struct Case {
    int32_t hp;
    int expected;
  };
  // The enemy's maximum is 20, so 50 comes out as 20, while 7 and 20 itself pass unchanged.
  for (const Case& c : {Case{7, 7}, Case{20, 20}, Case{50, 20}}) {
    SCOPED_TRACE(c.hp);
    SetEventSlot(1, static_cast<uint32_t>(c.hp));
    EXPECT_EQ(Dispatch(EventScript().Op(0x34, 5, {kUnitCommandsEnemy})), kEventAdvance);
    EXPECT_EQ(enemy_->hp, c.expected);
  }
}

TEST_F(UnitCommandsTest, UnitMovesToTheFirstFreeSlotOfAnArmy) {
  struct Case {
    const char* name;
    int change;
    int slot;
  };
  // The dead, undeployed and off-map units still occupy their slots, so players 1 to 4 are taken
  // and 5 is the first free one. The other armies each hold only their first slot, which gives
  // 0x42 and 0x82.
  const Case cases[] = {{"player", 2, 0x05}, {"other army", 3, 0x42}, {"enemy", 4, 0x82}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit starts in slot 0x90, away from every slot expected, so even the enemy row has to
    // move it.
    MapUnit* unit = Unit(0x90, 8, 12, 2);
    EXPECT_EQ(Dispatch(EventScript().Op(0x34, c.change, {8})), kEventAdvance);
    // The old record must be empty: the unit is moved, not copied.
    EXPECT_EQ(unit->character, nullptr);
    ASSERT_NE(UnitBySlot(c.slot)->character, nullptr);
    EXPECT_EQ(UnitBySlot(c.slot)->character->number, 8);
    // The grid is indexed row first, so the unit at (12, 2) is found under [2][12].
    EXPECT_EQ(gBattleMapGrids.UnitMap[2][12], c.slot) << "the grids were refreshed";
    // Frees the slot again, as the next character to be placed must not find it taken.
    WipeUnitRecord(UnitBySlot(c.slot));
  }
}

TEST_F(UnitCommandsTest, ArmyChangesNeedNoUnit) {
  struct Case {
    const char* name;
    int change;
    bool lordCleared;
    bool guestGone;
    bool enemyGone;
  };
  const Case cases[] = {
      {"player army off the map", 10, true, false, false},
      {"other army removed", 11, false, true, false},
      {"enemies removed", 12, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows remove whole armies, so the units are set up afresh for each one.
    PlaceUnits();
    // Several bits are set beside the dead one to show that change 10 clears the others, keeps
    // death and adds the hidden bit.
    lord_->state = 0x33 | kUnitDead;
    // The character named has no unit, yet the command succeeds, because these changes go through
    // an army and do not look the unit up.
    EXPECT_EQ(Dispatch(EventScript().Op(0x34, c.change, {UnitCommandsU(kNobody)})), kEventAdvance);
    EXPECT_EQ(lord_->state, c.lordCleared ? kUnitDead | kUnitHidden : 0x33 | kUnitDead);
    EXPECT_EQ(UnitBySlot(0x41)->character == nullptr, c.guestGone);
    EXPECT_EQ(UnitBySlot(0xC1)->character == nullptr, false) << "the fourth side stays";
    EXPECT_EQ(enemy_->character == nullptr, c.enemyGone);
  }
}

TEST_F(UnitCommandsTest, UnitChangesFailWithoutTheUnit) {
  // For each of these changes the missing unit is an error, in contrast to the army changes 10 to
  // 12, which ignore the character.
  for (int change : {0, 1, 2, 5, 8, 9, 13, 14, 15}) {
    SCOPED_TRACE(change);
    EXPECT_EQ(Dispatch(EventScript().Op(0x34, change, {UnitCommandsU(kNobody)})), kEventBadArgument);
  }
}

TEST_F(UnitCommandsTest, DeathFadeThenRemovalHoldsTheScript) {
  // Change 13 starts the fade and 14 removes the unit, but only once the fade is over. The marker
  // in slot 1 shows when the script got past both.
  const uint8_t* at = Place(EventScript()
                                .Op(0x34, 13, {kUnitCommandsEnemy})
                                .Op(0x34, 14, {kUnitCommandsEnemy})
                                .SetSlot(1, 7)
                                .Sleep(0, 100)
                                .End());
  SetEventSlot(1, 0);
  StartEvent(at, kEventKindSystem);
  UnitFrame();  // the event's first frame only yields
  UnitFrame();  // 13
  EXPECT_TRUE(enemy_->state & kUnitHidden);
  EXPECT_TRUE(IsMoveUnitDeathFadeActive());
  int frames = 0;
  // The limit of 60 frames ends the loop should the fade never finish. The unit is checked before
  // each frame, so it has to exist right up to the frame that removes it.
  while (Slot(1) != 7 && frames < 60) {
    EXPECT_NE(enemy_->character, nullptr) << "frame " << frames;
    UnitFrame();
    ++frames;
  }
  EXPECT_EQ(Slot(1), 7u);
  // The fade's first step runs as it starts, in the frame of 13.
  EXPECT_EQ(frames + 1, 32) << "the fade's 32 frames, then 14 goes on";
  EXPECT_EQ(enemy_->character, nullptr);
  EXPECT_EQ(gBattleMapGrids.UnitMap[6][5], 0);
}

TEST_F(UnitCommandsTest, SkippedDeathFadeStillRemovesTheUnit) {
  const uint8_t* at = Place(EventScript()
                                .Op(0x34, 13, {kUnitCommandsEnemy})
                                .Op(0x34, 14, {kUnitCommandsEnemy})
                                .SetSlot(1, 7)
                                .End());
  SetEventSlot(1, 0);
  StartEvent(at, kEventKindSystem);
  // Set before the first frame, which only yields. In the second frame 13 is passed over, 14 finds
  // no fade to wait for, and the marker is reached at once.
  Main()->flags |= kEventFlagSkipping;
  UnitFrame();
  UnitFrame();
  EXPECT_EQ(Slot(1), 7u);
  EXPECT_FALSE(IsMoveUnitDeathFadeActive());
  EXPECT_EQ(enemy_->character, nullptr);
}

TEST_F(UnitCommandsTest, ClassChanges) {
  // In variant 0 a class of 0 means the default class of the third argument's character, 6 + 10 =
  // 16 for the guest. In variant 1 the second argument is a character: the lord takes its default
  // class, 12 for character 2, and that character's unit, if there is one, takes the lord's former
  // class 3.
  struct Case {
    const char* name;
    int variant;
    int unitArgument;
    int classArgument;
    int characterArgument;
    int lordClass;
    int enemyClass;
  };
  const Case cases[] = {
      {"class by id", 0, kLord, 5, 0, 5, 1},
      {"default class of a character", 0, kLord, 0, kGuest, kGuest + 10, 1},
      {"class 0xFFFF changes nothing", 0, kLord, 0xFFFF, kGuest, 3, 1},
      {"class past the table changes nothing", 0, kLord, 200, 0, 3, 1},
      {"character without a class changes nothing", 0, kLord, 0, kWithoutSheet, 3, 1},
      {"swap with a character's unit", 1, kLord, kUnitCommandsEnemy, 0, kUnitCommandsEnemy + 10, 3},
      {"default class of a character without a unit", 1, kLord, kNobody, 0, kNobody + 10, 1},
      {"missing unit", 0, kNobody, 5, 0, 3, 1},
      {"other variants", 2, kLord, 5, 0, 3, 1},
  };
  StderrCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two units start with different classes, so a class passed from one to the other can be
    // recognised.
    lord_->unitClass = ClassSheetOf(3);
    enemy_->unitClass = ClassSheetOf(1);
    // The result is the same in every row. A missing unit or an unusable class leaves the classes
    // as they are and does not stop the script.
    EXPECT_EQ(Dispatch(EventScript().Op(0x35, c.variant,
                                        {UnitCommandsU(c.unitArgument), UnitCommandsU(c.classArgument),
                                         UnitCommandsU(c.characterArgument)})),
              kEventAdvance);
    EXPECT_EQ(UnitClassNumber(lord_), c.lordClass);
    EXPECT_EQ(UnitClassNumber(enemy_), c.enemyClass);
  }
  EXPECT_NE(log.Take().find("not in the class table"), std::string::npos);
}

TEST_F(UnitCommandsTest, AreaTestIsInclusive) {
  // The last column covered is corner + size - 1. From column 3 a width of 3 reaches 5 and holds
  // the enemy, while a width of 2 ends at 4 and misses it. A size of 0 covers nothing, not even
  // the corner.
  struct Case {
    const char* name;
    int argument;
    uint16_t corner;
    uint16_t size;
    uint32_t answer;
  };
  // The enemy stands on (5, 6).
  const Case cases[] = {
      {"one tile", kUnitCommandsEnemy, UnitCommandsTile(5, 6), UnitCommandsTile(1, 1), 1},
      {"last column and row", kUnitCommandsEnemy, UnitCommandsTile(3, 4), UnitCommandsTile(3, 3), 1},
      {"one column short", kUnitCommandsEnemy, UnitCommandsTile(3, 4), UnitCommandsTile(2, 3), 0},
      {"one row short", kUnitCommandsEnemy, UnitCommandsTile(3, 4), UnitCommandsTile(3, 2), 0},
      {"starts past it", kUnitCommandsEnemy, UnitCommandsTile(6, 6), UnitCommandsTile(4, 4), 0},
      {"empty area", kUnitCommandsEnemy, UnitCommandsTile(5, 6), UnitCommandsTile(0, 0), 0},
      {"missing unit", kNobody, UnitCommandsTile(0, 0), UnitCommandsTile(30, 30), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEventSlot(kEventSlotResult, 0xAAAA);
    EXPECT_EQ(Dispatch(EventScript().Op(0x36, 0, {UnitCommandsU(c.argument), c.corner, c.size})),
              kEventAdvance);
    EXPECT_EQ(Slot(kEventSlotResult), c.answer);
  }
}

TEST_F(UnitCommandsTest, RangesAndSelectionMoveTheActiveUnit) {
  SetActiveUnitPointer(lord_);
  // Variant 1 goes back to the unit that was active before variant 0. With nothing remembered it
  // leaves the active unit as it is.
  EXPECT_EQ(Dispatch(EventScript().Op(0x31, 1, {0})), kEventAdvanceYield);
  EXPECT_EQ(ActiveUnit(), lord_) << "nothing remembered yet";
  EXPECT_EQ(Dispatch(EventScript().Op(0x31, 0, {kUnitCommandsEnemy})), kEventAdvanceYield);
  EXPECT_EQ(ActiveUnit(), enemy_);
  // Each Dispatch starts a new event, so the remembered unit has to outlive the event that stored
  // it.
  EXPECT_EQ(Dispatch(EventScript().Op(0x31, 1, {0})), kEventAdvanceYield);
  EXPECT_EQ(ActiveUnit(), lord_);
  EXPECT_EQ(Dispatch(EventScript().Op(0x31, 0, {UnitCommandsU(kNobody)})), kEventBadArgument);
  // Variant 2 is accepted and yields like the others but does not select the unit it names.
  EXPECT_EQ(Dispatch(EventScript().Op(0x31, 2, {kUnitCommandsEnemy})), kEventAdvanceYield);
  EXPECT_EQ(ActiveUnit(), lord_);

  EXPECT_EQ(Dispatch(EventScript().Op(0x38, 0, {kUnitCommandsEnemy})), kEventAdvance);
  EXPECT_EQ(ActiveUnit(), enemy_);
  // A failed selection must leave the previous one standing.
  EXPECT_EQ(Dispatch(EventScript().Op(0x38, 0, {UnitCommandsU(kNobody)})), kEventBadArgument);
  EXPECT_EQ(ActiveUnit(), enemy_);
}

TEST_F(UnitCommandsTest, RangeViewPlaysItsSoundUnlessSoundsAreOff) {
  InterfaceSoundProbe sounds{Rom()};
  // The probe was given the ROM builder after SetUp had installed it, so the image is installed
  // again before the probe boots.
  rom_.Install();
  sounds.Boot();
  struct Case {
    const char* name;
    uint32_t options;
    std::vector<int> played;
  };
  const Case cases[] = {{"sounds on", 0, {104}}, {"sounds off", kUnitCommandsSoundOffOption, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions() = c.options;
    // Empties the record, so that only the sound of the next command is compared.
    sounds.Take();
    EXPECT_EQ(Dispatch(EventScript().Op(0x31, 0, {kUnitCommandsEnemy})), kEventAdvanceYield);
    EXPECT_EQ(sounds.Take(), c.played);
  }
}

TEST_F(UnitCommandsTest, AiChangesKeepScriptsByCode) {
  // Script 21 keeps the movement script and 19 the action script, each with its position, while a
  // new script starts at position 0. Script 12 also sets AI flag 0x8, and keeps the action
  // position only when it comes with 21 and the unit is named by character.
  struct Case {
    const char* name;
    int variant;
    uint16_t argument;
    int ai1;
    int ai2;
    uint32_t state;
    int ai1Script, ai1Position, ai2Script, ai2Position;
    uint8_t aiFlags;
    // Read only by the rows whose argument is 0x8080. The default is the enemy's tile (5, 6), with
    // the column in the low half and the row in the high half.
    uint32_t slotB = 5 | 6 << 16;
  };
  // The enemy starts with scripts 3 and 5 at positions 4 and 6.
  const Case cases[] = {
      {"21 and 19 keep both", 0, kUnitCommandsEnemy, 21, 19, 0, 3, 4, 5, 6, 0},
      {"21 keeps the action script", 0, kUnitCommandsEnemy, 21, 8, 0, 3, 4, 8, 0, 0},
      {"19 keeps the movement script", 0, kUnitCommandsEnemy, 7, 19, 0, 7, 0, 5, 6, 0},
      {"by character: 21 with 12 keeps the position", 0, kUnitCommandsEnemy, 21, 12, 0, 3, 4, 12, 6, 0x8},
      {"by character: 12 otherwise restarts", 0, kUnitCommandsEnemy, 7, 12, 0, 7, 0, 12, 0, 0x8},
      {"by tile: 21 with 12 restarts", 1, UnitCommandsTile(5, 6), 21, 12, 0, 3, 4, 12, 0, 0x8},
      {"by tile in slot B", 1, 0x8080, 7, 8, 0, 7, 0, 8, 0, 0},
      {"hidden unit by character", 0, kUnitCommandsEnemy, 7, 8, kUnitHidden, 3, 4, 5, 6, 0},
      {"dead unit by tile", 1, UnitCommandsTile(5, 6), 7, 8, kUnitDead, 3, 4, 5, 6, 0},
      {"empty tile", 1, UnitCommandsTile(0, 0), 7, 8, 0, 3, 4, 5, 6, 0},
      {"tile off the map", 1, UnitCommandsTile(100, 3), 7, 8, 0, 3, 4, 5, 6, 0},
      {"slot B off the map", 1, 0x8080, 7, 8, 0, 3, 4, 5, 6, 0, 255 | 255 << 16},
      {"slot B with a negative column", 1, 0x8080, 7, 8, 0, 3, 4, 5, 6, 0, 0xFFFF | 6 << 16},
      {"character from slot 2", 0, 0xFFFF, 7, 8, 0, 7, 0, 8, 0, 0},
  };
  StderrCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything the command can change is written again, so a row that expects no change is
    // compared with known values.
    enemy_->state = c.state;
    enemy_->ai1Script = 3;
    enemy_->ai1Position = 4;
    enemy_->ai2Script = 5;
    enemy_->ai2Position = 6;
    enemy_->aiFlags = 0;
    // The movement script goes into the low byte and the action script into the next: 21 and 19
    // give 0x1315.
    SetEventSlot(1, static_cast<uint32_t>(c.ai1 | c.ai2 << 8));
    SetEventSlot(kEventSlotTile, c.slotB);
    SetEventSlot(kEventSlotArgument, kUnitCommandsEnemy);
    EXPECT_EQ(Dispatch(EventScript().Op(0x39, c.variant, {c.argument})), kEventAdvance);
    EXPECT_EQ(enemy_->ai1Script, c.ai1Script);
    EXPECT_EQ(enemy_->ai1Position, c.ai1Position);
    EXPECT_EQ(enemy_->ai2Script, c.ai2Script);
    EXPECT_EQ(enemy_->ai2Position, c.ai2Position);
    EXPECT_EQ(enemy_->aiFlags, c.aiFlags);
  }
  // The messages about tiles off the map are expected here and dropped without a check of their
  // text.
  log.Take();
}

TEST_F(UnitCommandsTest, AiChangeByCharacterReachesEveryMatchingUnit) {
  // The same character is placed in three more slots on different sides, since the change goes
  // through the slots and does not stop at the first match.
  MapUnit* second = Unit(0x82, kUnitCommandsEnemy, 1, 1);
  MapUnit* player = Unit(0x05, kUnitCommandsEnemy, 1, 2);
  MapUnit* fourth = Unit(0xC2, kUnitCommandsEnemy, 1, 3);
  ChangeAiByCharacter(kUnitCommandsEnemy, 9, 10);
  for (const MapUnit* unit : {enemy_, second, player}) EXPECT_EQ(unit->ai1Script, 9);
  // Slot 0xC2 is 194, past the last slot searched, so its script keeps the 0 it had after the
  // wipe.
  EXPECT_EQ(fourth->ai1Script, 0) << "slots past 191 are left";
}

TEST_F(UnitCommandsTest, HideAllVisibleUnitsLeavesTheDead) {
  HideAllVisibleUnits();
  // Only the player army is affected: the lord gains the hidden bit, the dead unit keeps its state
  // exactly, and the enemy and the guest stay at 0.
  EXPECT_EQ(lord_->state, kUnitHidden);
  EXPECT_EQ(UnitBySlot(0x02)->state, kUnitDead);
  EXPECT_EQ(enemy_->state, 0u);
  EXPECT_EQ(UnitBySlot(0x41)->state, 0u);
}

}  // namespace
