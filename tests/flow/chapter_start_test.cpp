// Putting a chapter on the battle map: what a fresh start sets up, the loop
// it starts and the controller it holds, the skirmish fog, the army's reset
// between chapters, the resume at each suspend point, the map switch and
// reload, the controller's release and the shared name buffer.
#include "flow/chapter_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "flow/game_controller.h"
#include "flow/new_game.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/map_task.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/extra_map.h"
#include "rules/save/save_memory.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/arena.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/extra_map_block.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/world_map_nodes.h"

namespace {

// Chapter 4 is the fixture's usual map: SetUp gives it a trap list, fog 4 and weather 2. The
// cursor and unit cases further down rely on its 15 x 10 size, so changing the plan would shift
// their expected edges of 14 and 9.
constexpr int kChapter = 4;
constexpr int kWideChapter = 5;  // 30 x 20
constexpr int kTemporaryClass = 81;
constexpr uint32_t kLordAbility = 0x200;

// The script halts at once, so a controller made from it stays live without acting. Changes to its
// hold count then come from the code under test.
const ProcCommand kControllerScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class ChapterStartTest : public MapTest {
 protected:
  // The order matters: the base fixture comes first, both chapters are added before LoadMap, and
  // the chapter record is edited once it exists. Characters 1 to 6 are plain and 7 carries the
  // lord ability, which the reset test needs.
  void SetUp() override {
    MapTest::SetUp();
    rom_.PutClass(1, Class(1));
    rom_.PutClass(kTemporaryClass, Class(kTemporaryClass));
    for (int character = 1; character <= 6; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    CharacterSheet lord = Character(7, 1);
    lord.abilities = kLordAbility;
    rom_.PutCharacter(7, lord);
    // The 5 and 6 in the first record are the x and y that the start test reads back from
    // gTrapList[0].
    const std::vector<uint8_t> traps = {8, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t trapList = rom_.Builder().Add(traps);
    MapPlan plan;
    plan.eventData.assign(80, 0);
    // The list's address goes into bytes 32 to 35 of the event data, lowest byte first. An address
    // of 0x08F01234 would be stored as 34 12 F0 08.
    for (int i = 0; i < 4; ++i) plan.eventData[32 + i] = static_cast<uint8_t>(trapList >> (8 * i));
    AddChapterMap(kChapter, plan);
    MapPlan wide;
    wide.width = 30;
    wide.height = 20;
    AddChapterMap(kWideChapter, wide);
    LoadMap(kChapter);
    // The record is changed in place through the const lookup, so a later lookup of this chapter
    // sees fog 4 and weather 2. Tests compare against these two numbers.
    ChapterInfo* info = const_cast<ChapterInfo*>(GetChapterInfo(kChapter));
    info->fogVision = 4;
    info->weather = 2;
    ProcSystemInit();
    gPlayState.chapter = kChapter;
  }

  // Places a unit in column 3 on the row given by the low three bits of its id, so ids 1, 2 and 3
  // stand on rows 1, 2 and 3, while 0x41 and 0x81 fall on row 1. Health starts at 12 of 30 so that
  // a later heal can be seen. The wipe comes first so that nothing from an earlier case remains in
  // the slot.
  static MapUnit* Place(int id, int character, int klass = 1) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->x = 3;
    unit->y = static_cast<uint8_t>(id & 7);
    unit->maxHp = 30;
    unit->hp = 12;
    return unit;
  }

  // The label whose commands the loop runs next; -1 when none is ahead.
  static int LabelAhead(const Proc* loop) {
    // Looks at the next command alone: a loop that has already run past its label gives -1, just
    // like one that has not reached it.
    const ProcCommand* command = loop->currentCommand;
    return command->opcode == PROC_LABEL ? command->argument : -1;
  }
  // Whether the loop still stands before its first label.
  static bool AtTop(const Proc* loop) {
    // The scan covers the commands already passed and stops before the current one. The check
    // after it covers the current one, so a loop sent to a label is not taken for one at the top.
    for (const ProcCommand* c = loop->scriptStart; c < loop->currentCommand; ++c)
      if (c->opcode == PROC_LABEL) return false;
    return LabelAhead(loop) == -1;
  }

  // A resume at the suspend point with a party of three (the subject is
  // unit 2) standing on the map.
  Proc* Resume(int point, Proc* controller) {
    // The units are placed and the action data filled before the resume, because the resume reads
    // both. The result is null when no controller was given, since no loop is started then.
    for (int id = 1; id <= 3; ++id) Place(id, id);
    gPlayState.cursorX = 4;
    gPlayState.cursorY = 2;
    gActionData = {};
    gActionData.suspendPoint = static_cast<uint8_t>(point);
    gActionData.subject = 2;
    // The destination (6, 1) differs from the subject's own cell (3, 2), so a test can tell which
    // of the two the resume worked on.
    gActionData.destinationX = 6;
    gActionData.destinationY = 1;
    ResumeChapterFromSuspend(controller);
    return ProcFindByScript(kBattleMapMainScript);
  }
};

TEST_F(ChapterStartTest, AStartWithoutControllerSetsTheMapUpOnly) {
  gPlayState.phase = kSidePlayer;
  gPlayState.turn = 12;
  // All bits are set to show which survive: 0xFF becomes 0x0E, so bits 1 to 3 stay and the rest
  // go. The second byte, 0x33, is cleared whole.
  gPlayState.eventPending[0] = 0xFF;
  gPlayState.eventPending[1] = 0x33;
  gPlayState.supportGrowth = 9;
  // The screen state is cleared except for this field: it must still be 1 after the start, while
  // the camera's 48 must return to 0.
  gMapScreenState.persistent = 1;
  gMapScreenState.cameraX = 48;
  MapUnit* enemy = Place(0x81, 2);
  StartChapter(nullptr);
  EXPECT_EQ(gPlayState.phase, kSideOther);
  EXPECT_EQ(gPlayState.turn, 0);
  EXPECT_EQ(gPlayState.fogVision, 4);
  EXPECT_EQ(gPlayState.weather, 2);
  EXPECT_EQ(gPlayState.eventPending[0], 0x0E) << "only how the last chapter ended stays";
  EXPECT_EQ(gPlayState.eventPending[1], 0);
  EXPECT_EQ(gPlayState.supportGrowth, 0);
  EXPECT_EQ(gMapScreenState.persistent, 1);
  EXPECT_EQ(gMapScreenState.cameraX, 0);
  EXPECT_EQ(enemy->character, nullptr);
  ASSERT_EQ(gTrapList[0].kind, kTrapMapObject);
  EXPECT_EQ(gTrapList[0].x, 5);
  EXPECT_EQ(gTrapList[0].y, 6);
  EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), nullptr);
}

TEST_F(ChapterStartTest, AStartWithAControllerHoldsItUnderTheLoop) {
  Proc* controller = ProcSpawn(kControllerScript, 3);
  StartChapter(controller);
  Proc* loop = ProcFindByScript(kBattleMapMainScript);
  ASSERT_NE(loop, nullptr);
  // The loop runs in tree 2 and the controller was spawned in tree 3, so they are not parent and
  // child. This pointer and the hold count are what tie them together, and the release at the
  // chapter's end depends on both.
  EXPECT_EQ(ProcUserArea<BattleMapMainState>(loop)->controller, controller);
  EXPECT_EQ(controller->holdCount, 1);
  EXPECT_EQ(gProcTreeRoots[2], loop);
}

TEST_F(ChapterStartTest, ASkirmishRollsItsFogUnlessTheFormationIsMade) {
  struct Case {
    const char* name;
    bool formationMade;
  };
  const Case cases[] = {{"fresh", false}, {"formation made", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ArrangeChapterNodeKind(kSkirmishNode));
    gPlayState.flags = c.formationMade ? kPlayFlagFormationMade : 0;
    // A fixed seed makes the run repeatable. The state then runs on from start to start, so the
    // forty starts see different rolls, both odd and even.
    const RandomState seed = {0x1234, 0x5678, 0x9ABC};
    RestoreRandomState(&seed);
    bool seen[4] = {};
    for (int start = 0; start < 40; ++start) {
      // The roll gives 0 or 3 and the chapter's own fog is 4, so a 1 found afterwards can only be
      // the value set here, left untouched.
      gPlayState.fogVision = 1;
      // The next roll is drawn to learn whether it is odd, then the state is put back so that
      // StartChapter draws the same number. This holds as long as the fog is the first thing the
      // start rolls for; another draw before it would break the prediction.
      RandomState before;
      CaptureRandomState(&before);
      const bool odd = RandomPercent() & 1;
      RestoreRandomState(&before);
      StartChapter(nullptr);
      // This has to stop the test rather than just record a failure, because the value indexes the
      // four-entry array below.
      ASSERT_LT(gPlayState.fogVision, 4);
      if (!c.formationMade) {
        EXPECT_EQ(gPlayState.fogVision, odd ? 3 : 0) << "3 on an odd roll, 0 on an even one";
      }
      seen[gPlayState.fogVision] = true;
    }
    if (c.formationMade) {
      EXPECT_TRUE(seen[1] && !seen[0] && !seen[3]) << "the fog from before stays";
    } else {
      EXPECT_TRUE(seen[0] && seen[3] && !seen[1]) << "0 or 3 by the roll";
    }
  }
}

TEST_F(ChapterStartTest, ResetForTheNextChapterKeepsWhoSatOutAndRevivesLords) {
  struct Case {
    const char* name;
    int character;
    int klass;
    uint32_t state;
    bool wiped;
    uint32_t stateAfter;
  };
  // Units that stay come out with bits 0 and 3 set, which is 0x9. If bit 3 was already set, bit 21
  // is added to remember it: 0x8 becomes 0x200009. Bit 2 stays for an ordinary dead unit, 0x4 to
  // 0xD, but is dropped for a lord. The bits of 0x0600E000 pass through, while 0x2, 0x10 and 0x400
  // are lost.
  const std::vector<Case> cases = {
      {"a deployed unit", 1, 1, 0x2, false, 0x9},
      {"a unit that sat out", 2, 1, 0x8, false, 0x200009},
      {"a dead unit stays dead", 3, 1, 0x4, false, 0xD},
      {"a dead lord lives again", 7, 1, 0x4, false, 0x9},
      {"kept bits stay, others go", 4, 1, 0x0600E000 | 0x10 | 0x400, false, 0x0600E009},
      {"a temporary unit goes", 5, kTemporaryClass, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Place(1, c.character, c.klass);
    unit->state = c.state;
    // Both bytes are non-zero, so clearing just one of them would fail the check for 0.
    unit->status = 0x3412;
    unit->rescue = 9;
    unit->supportMarks = 5;
    MapUnit* enemy = Place(0x81, 6);
    MapUnit* other = Place(0x41, 6);
    // The extra 0x40 shows that the reset removes the formation flag without wiping the other
    // flags.
    gPlayState.flags = kPlayFlagFormationMade | 0x40;
    ResetUnitsForNextChapter();
    EXPECT_EQ(enemy->character, nullptr);
    EXPECT_EQ(other->character, nullptr);
    EXPECT_EQ(gPlayState.flags, 0x40);
    if (c.wiped) {
      EXPECT_EQ(unit->character, nullptr);
      // A wiped unit has no state or health worth comparing, so the remaining checks are skipped.
      continue;
    }
    EXPECT_EQ(unit->state, c.stateAfter);
    EXPECT_EQ(unit->hp, 30);
    EXPECT_EQ(unit->status, 0);
    EXPECT_EQ(unit->rescue, 0);
    EXPECT_EQ(unit->supportMarks, 0);
  }
}

TEST_F(ChapterStartTest, AUnitThatSatOutIsUndeployedAgainAndKeepsItsOtherBits) {
  MapUnit* satOut = Place(1, 1);
  MapUnit* fought = Place(2, 2);
  // The two units start with opposite bits. This one has the remembered bit but is not undeployed,
  // and the start must derive the undeployed bit from it; the other is undeployed without the
  // remembered bit and must lose that. Both come out hidden, and 0x2000 stands for the bits that
  // must pass through.
  satOut->state = kUnitKeptUndeployed | 0x2000;
  fought->state = kUnitUndeployed | 0x2000;  // deployed last time: bit 21 clear
  StartChapter(nullptr);
  EXPECT_EQ(satOut->state, kUnitKeptUndeployed | 0x2000 | kUnitUndeployed | kUnitHidden);
  EXPECT_EQ(fought->state, 0x2000u | kUnitHidden);
}

// Beyond the labels the battle map's own tests resume at: the arena, the
// points that start at the top, and what the lifted subject looks like.
TEST_F(ChapterStartTest, EachSuspendPointResumesWhereItShould) {
  struct Case {
    const char* name;
    int point;
    int label;  // -1: the loop stays at its start
    bool arena;
  };
  const Case cases[] = {
      {"4: the arena's duel", kSuspendPointArena, kBattleMapMainResumeArena, true},
      {"5: the top", 5, -1, false},
      {"8: the top", 8, -1, false},
      {"12: the top", 12, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Procs of the previous case are dropped first; otherwise the searches by script below could
    // find an old loop or aftermath.
    ProcSystemInit();
    // The layers are switched on beforehand so that the arena case has something to hide.
    gDisplayRegisterShadow.displayControl = kDisplayAllLayers;
    Proc* controller = ProcSpawn(kControllerScript, 3);
    Proc* loop = Resume(c.point, controller);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(controller->holdCount, 1);
    EXPECT_EQ(gMapScreenState.resumed, 1);
    EXPECT_NE(ProcFindByScript(kMapTaskScript), nullptr);
    if (c.label >= 0) {
      EXPECT_EQ(LabelAhead(loop), c.label);
    } else {
      EXPECT_TRUE(AtTop(loop));
    }
    EXPECT_EQ(ProcFindByScript(kArenaAftermathScript) != nullptr, c.arena);
    if (c.arena) {
      EXPECT_EQ(ActiveUnit(), UnitBySlot(2));
      EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, 0) << "layers hidden";
      // The grid is indexed row first, so [1][6] is the destination x 6, y 1, and [1][3] below is
      // unit 1 at x 3, y 1, holding its id.
      EXPECT_EQ(gBattleMapGrids.UnitMap[1][6], 0) << "the destination's cell is cleared";
      EXPECT_EQ(gBattleMapGrids.UnitMap[1][3], 1) << "the others stand on the map";
    }
  }
}

// The cursor comes from save memory: on a 15 x 10 map it is kept when it
// lies on the map and brought to its edge when it does not.
TEST_F(ChapterStartTest, AResumedCursorLiesOnTheMap) {
  struct Case {
    int x, y;
    int wantX, wantY;
  };
  // The last column is 14 and the last row 9, so x 15 is the first value brought back. The values
  // 128 and 255 would be negative as signed bytes; expecting 14 and 9 for them, not 0, requires
  // them to be read as large positive numbers.
  const Case cases[] = {{4, 2, 4, 2}, {14, 9, 14, 9}, {15, 2, 14, 2}, {4, 128, 4, 9}, {255, 255, 14, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ProcSystemInit();
    gActionData = {};
    gPlayState.cursorX = static_cast<uint8_t>(c.x);
    gPlayState.cursorY = static_cast<uint8_t>(c.y);
    ResumeChapterFromSuspend(ProcSpawn(kControllerScript, 3));
    EXPECT_EQ(gMapScreenState.cursorX, c.wantX);
    EXPECT_EQ(gMapScreenState.cursorY, c.wantY);
    // The shown position is in pixels at 16 to a tile, so row 9 gives 144. It must follow the
    // corrected row, not the saved one.
    EXPECT_EQ(gMapScreenState.cursorShownY, 16 * c.wantY);
    // The corrected cursor is also written back to the play state, so both copies agree after the
    // resume.
    EXPECT_EQ(gPlayState.cursorX, c.wantX);
    EXPECT_EQ(gPlayState.cursorY, c.wantY);
  }
}

// The cursor is measured against the resumed chapter's map, not the one
// loaded before it (the link arena's, say): a 30 x 20 chapter resumed over
// a 15 x 10 map keeps its cursor, and the camera is centred on it.
TEST_F(ChapterStartTest, AResumedCursorIsMeasuredOnTheResumedMap) {
  // The small map must be the one loaded at this point, or the test would prove nothing. Measured
  // against it, the cursor (20, 12) would be cut to (14, 9).
  ASSERT_EQ(gBattleMapGrids.width, 15);
  gActionData = {};
  gPlayState.chapter = kWideChapter;
  gPlayState.cursorX = 20;
  gPlayState.cursorY = 12;
  ResumeChapterFromSuspend(ProcSpawn(kControllerScript, 3));
  ASSERT_EQ(gBattleMapGrids.width, 30);
  EXPECT_EQ(gMapScreenState.cursorX, 20);
  EXPECT_EQ(gMapScreenState.cursorY, 12);
  EXPECT_EQ(gMapScreenState.cursorShownX, 16 * 20);
  EXPECT_EQ(gPlayState.cursorX, 20);
  EXPECT_EQ(gPlayState.cursorY, 12);
}

// Units come from save memory too: on the 15 x 10 map one standing outside
// it sits the chapter out, unless it is already off the map's play.
TEST_F(ChapterStartTest, AResumedUnitOffTheMapSitsTheChapterOut) {
  struct Case {
    const char* name;
    int x, y;
    uint32_t state;
    uint32_t stateAfter;
  };
  // The limits are those of the 15 x 10 map: (14, 9) is the last cell and x 15 the first outside.
  // Dead, carried and hidden units also have positions outside the map, but their state must come
  // back unchanged.
  const Case cases[] = {
      {"on the map", 14, 9, 0, 0},
      {"past the last column", 15, 2, 0, kUnitUndeployed},
      {"far below", 24, 34, kUnitActed, kUnitActed | kUnitUndeployed},
      {"dead", 24, 34, kUnitDead, kUnitDead},
      {"carried", 255, 255, kUnitCarried, kUnitCarried},
      {"taken off the map by the chapter", 255, 255, kUnitHidden, kUnitHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gActionData = {};
    MapUnit* unit = Place(4, 4);
    unit->x = static_cast<uint8_t>(c.x);
    unit->y = static_cast<uint8_t>(c.y);
    unit->state = c.state;
    StderrCapture capture;
    ResumeChapterFromSuspend(ProcSpawn(kControllerScript, 3));
    EXPECT_EQ(unit->state, c.stateAfter);
    // The log must mention the unit exactly when its state was changed, so a silent change and a
    // needless message both fail.
    EXPECT_EQ(capture.Take().find("off the map") != std::string::npos, c.stateAfter != c.state);
  }
}

TEST_F(ChapterStartTest, AtPointOneTheSubjectStandsAsAMovingSprite) {
  Proc* loop = Resume(kSuspendPointAfterAction, ProcSpawn(kControllerScript, 3));
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(LabelAhead(loop), kBattleMapMainResumeAction);
  MapUnit* subject = UnitBySlot(2);
  EXPECT_EQ(ActiveUnit(), subject);
  // The cell is taken from the unit's position after the resume, so the check follows the unit to
  // wherever the resume left it.
  EXPECT_EQ(gBattleMapGrids.UnitMap[subject->y][subject->x], 0) << "its cell is cleared";
  ASSERT_NE(subject->mapSprite, nullptr);
  EXPECT_NE(subject->mapSprite->kind & kMapSpriteHidden, 0) << "its map sprite is hidden";
  // Unit 3 is the comparison: it took no part in the action, so its map sprite stays visible and
  // it gets no moving sprite.
  ASSERT_NE(UnitBySlot(3)->mapSprite, nullptr);
  EXPECT_EQ(UnitBySlot(3)->mapSprite->kind & kMapSpriteHidden, 0);
  EXPECT_NE(MoveUnitFindForUnit(subject), nullptr);
  EXPECT_EQ(MoveUnitFindForUnit(UnitBySlot(3)), nullptr);
}

// Save memory may name an empty slot as the subject: it has no class to
// fight or stand with, so the resume goes on without lifting or duelling it,
// and no unit of an earlier game is left active for the player phase.
TEST_F(ChapterStartTest, AnEmptySubjectSlotIsLeftAlone) {
  struct Case {
    const char* name;
    int point;
    int label;
    bool arena;
  };
  const Case cases[] = {
      {"1: after an action", kSuspendPointAfterAction, kBattleMapMainResumeAction, false},
      {"4: the arena's duel", kSuspendPointArena, kBattleMapMainResumeArena, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    for (int id = 1; id <= 3; ++id) Place(id, id);
    gActionData = {};
    gActionData.suspendPoint = static_cast<uint8_t>(c.point);
    gActionData.subject = 7;  // nobody
    ASSERT_EQ(UnitBySlot(7)->character, nullptr);
    // A pointer left over from before the resume must be replaced even though the subject's slot
    // is empty, so the expected active unit is null and not unit 1.
    SetActiveUnitPointer(UnitBySlot(1));  // active in the game played before
    ResumeChapterFromSuspend(ProcSpawn(kControllerScript, 3));
    Proc* loop = ProcFindByScript(kBattleMapMainScript);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(LabelAhead(loop), c.label);
    EXPECT_EQ(ActiveUnit(), nullptr) << "nobody is active";
    EXPECT_EQ(MoveUnitFindForUnit(UnitBySlot(7)), nullptr);
    EXPECT_EQ(ProcFindByScript(kArenaAftermathScript) != nullptr, c.arena);
  }
}

TEST_F(ChapterStartTest, WithoutAControllerNothingRunsOnTheMap) {
  StartChapter(nullptr);
  // The return value is ignored because no loop exists without a controller. Point one is used
  // since it makes the subject active, which the last check uses to show that the resume still did
  // its work.
  Resume(kSuspendPointAfterAction, nullptr);
  EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kMapTaskScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kMapTileAnimScript), nullptr);
  EXPECT_EQ(ActiveUnit(), UnitBySlot(2)) << "the map itself is set up";
}

// The map switch of an event: the new chapter's map, traps and weather,
// the units as they stand, one map task and fresh tile animations.
TEST_F(ChapterStartTest, AMapSwitchLoadsTheMapAndLeavesTheUnits) {
  Proc* controller = ProcSpawn(kControllerScript, 3);
  StartChapter(controller);
  // The unit is placed after the start because a start changes unit states, for example by hiding
  // units. Placed earlier, it would not reach the switch with the plain 0x2000.
  MapUnit* unit = Place(1, 1);
  unit->state = 0x2000;
  Proc* animations = ProcFindByScript(kMapTileAnimScript);
  ASSERT_NE(animations, nullptr);
  // The 99 marks the running animation task. A count of one together with a timer of 0 shows that
  // the old task was replaced, not kept or doubled.
  ProcUserArea<MapTileAnimTask>(animations)->tileTimer = 99;
  gPlayState.weather = 5;
  gTrapList[0].kind = 0;
  // Background 3 and the sprites are on and backgrounds 0 to 2 off, the opposite of what the
  // switch must leave. Each of the five bits therefore has to change.
  gDisplayRegisterShadow.displayControl = kDisplayBg0 << 3 | kDisplaySprites;
  SwitchChapterMap();
  EXPECT_EQ(gPlayState.weather, 2) << "the chapter's weather";
  EXPECT_EQ(gTrapList[0].kind, kTrapMapObject) << "the chapter's traps again";
  EXPECT_EQ(unit->state, 0x2000u);
  EXPECT_EQ(unit->x, 3);
  EXPECT_EQ(ProcCountByScript(kMapTaskScript), 1);
  EXPECT_EQ(ProcCountByScript(kMapTileAnimScript), 1);
  EXPECT_EQ(ProcUserArea<MapTileAnimTask>(ProcFindByScript(kMapTileAnimScript))->tileTimer, 0)
      << "started anew";
  EXPECT_EQ(controller->holdCount, 1);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & kDisplayAllLayers, kDisplayBg0 * 7)
      << "backgrounds 0-2 on, 3 and the sprites off";
}

TEST_F(ChapterStartTest, AReloadReservesTheWeathersSpriteHead) {
  const int heads[] = {0, 32, 32, 0, 32, 16, 32, 0, 0, 0};  // weather 0..9
  for (int weather = 0; weather < static_cast<int>(std::size(heads)); ++weather) {
    SCOPED_TRACE(weather);
    gPlayState.weather = static_cast<uint8_t>(weather);
    // No weather in the table reserves 99 entries, so even the rows that expect 0 prove that the
    // reload set the count itself.
    SplitSpriteBuffer(99);
    ReloadMapGraphics();
    EXPECT_EQ(GetSpriteHeadCount(), heads[weather]);
  }
}

TEST_F(ChapterStartTest, TheEndOfAChapterReleasesTheController) {
  Proc* controller = ProcSpawn(kControllerScript, 3);
  // With one hold already present the start raises the count to 2, and the release must take back
  // just its own. Resetting the count to 0 would let the controller run on while its own child
  // still blocks it.
  controller->holdCount = 1;  // a blocking child of its own
  StartChapter(controller);
  ASSERT_EQ(controller->holdCount, 2);
  EndGameCtrlWait();
  EXPECT_EQ(controller->holdCount, 1);
  EXPECT_TRUE(ProcIsLive(controller));
  EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kMapTaskScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kMapTileAnimScript), nullptr);
}

TEST_F(ChapterStartTest, AReleaseWithNothingToReleaseDoesNothingButSaySo) {
  struct Case {
    const char* name;
    bool loop;
  };
  const Case cases[] = {{"no battle map", false}, {"a battle map with no controller", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    StartChapter(nullptr);
    // A start without a controller leaves no map task, so one is started by hand. It must still be
    // there after the call, which shows that nothing was torn down.
    StartMapTask();
    Proc* loop = nullptr;
    if (c.loop) {
      loop = ProcSpawn(kBattleMapMainScript, 2);
      ProcUserArea<BattleMapMainState>(loop)->controller = nullptr;
    }
    StderrCapture capture;
    EndGameCtrlWait();
    const std::string log = capture.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(ProcFindByScript(kMapTaskScript), nullptr);
    // One comparison serves both cases: with no battle map both sides are null, and otherwise the
    // loop must still be the one spawned above.
    EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), loop);
  }
}

TEST_F(ChapterStartTest, AfterABattleSceneTheMapAnimationsGoOnAFrameLater) {
  StartChapter(ProcSpawn(kControllerScript, 3));
  LockMapAnimations();
  // The actor holds a copy of the unit, and the moving sprite is made for that copy, so the lookup
  // below uses the actor's address and not the slot's.
  gBattleActor.unit = *Place(1, 1);
  gDisplayRegisterShadow.displayControl = kDisplayWindowBits | kDisplayAllLayers;
  RestoreMapUnitAfterBattleAnim();
  EXPECT_NE(MoveUnitFindForUnit(&gBattleActor.unit), nullptr);
  EXPECT_EQ(gMapScreenState.animationLockCount, 1) << "not in the same frame";
  // One run of tree 3 is the later frame: the lock count is still 1 before it and 0 after it.
  ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(gMapScreenState.animationLockCount, 0);
  RestoreMapDisplayAfterBattleAnim();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, kDisplayAllLayers) << "the windows are off";
}

TEST_F(ChapterStartTest, ANewGameStartsFromAnEmptyPlayState) {
  struct Case {
    bool hard;
    int bit;
    uint8_t flags;
    uint32_t options;
  };
  // The second argument adds 0x200000 to the base option 0x20 when it is 1 or 3, and adds nothing
  // for 0 or 2. The hard setting affects the flags alone.
  const Case cases[] = {{false, 0, 0, 0x20},
                        {true, 0, kPlayStateHard, 0x20},
                        {false, 1, 0, 0x200020},
                        {true, 3, kPlayStateHard, 0x200020},
                        {false, 2, 0, 0x20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hard << " " << c.bit);
    // Filling the state with 0x5A makes a field that the reset forgets show up as non-zero.
    std::memset(&gPlayState, 0x5A, sizeof gPlayState);
    ResetPlayStateForNewGame(c.hard, c.bit);
    EXPECT_EQ(gPlayState.chapter, 0);
    EXPECT_EQ(gPlayState.flags, c.flags);
    EXPECT_EQ(gPlayState.gameOptions, c.options);
    EXPECT_EQ(gPlayState.playerName[0], 0);
    EXPECT_EQ(gPlayState.turn, 0);
  }
}

TEST_F(ChapterStartTest, ANameIsCutToTenCharactersAndTheNextFieldStays) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ten", "Abcdefghij", "Abcdefghij"},
      {"eleven", "Abcdefghijk", "Abcdefghij"},
      {"two hundred", std::string(200, 'x'), std::string(10, 'x')},
  };
  // The buffer starts at offset 0x20 of the play state and holds ten characters and the
  // terminator, 11 bytes in all. Offset 0x2B is therefore the first byte beyond it, and its 0xC3
  // must survive even the 200-character name.
  uint8_t* nextField = reinterpret_cast<uint8_t*>(&gPlayState) + 0x2B;
  // The capture spans the whole loop because two of the names are cut, and both together may
  // produce one log line at most.
  StderrCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(gPlayState.playerName, 0x77, sizeof gPlayState.playerName);
    *nextField = 0xC3;
    CopyToTempStringBuffer(c.text.c_str());
    EXPECT_EQ(std::string(GetTempStringBuffer()), c.kept);
    EXPECT_EQ(GetTempStringBuffer(), reinterpret_cast<char*>(&gPlayState) + 0x20);
    EXPECT_EQ(*nextField, 0xC3);
  }
  const std::string log = capture.Take();
  EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 1) << "a cut is told once: " << log;
}

// Chapter 127 resumes on the extra map kept in save memory.
TEST_F(ChapterStartTest, TheExtraMapResumesFromSaveMemory) {
  // Save memory has to be installed and initialised before the map block is stored in it, and the
  // block has to be there before the resume reads it.
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  ExtraMapBlockBuilder builder;
  builder.mapWidth = 5;
  builder.mapHeight = 2;
  const ChapterInfo* ordinary = GetChapterInfo(kChapter);
  ChapterInfo assets{};
  std::memcpy(&assets, ordinary, sizeof assets);
  // Bytes 8 to 15 of the ordinary chapter's record are copied to the same offset in the stored
  // record, so the extra map refers to data this fixture already provides. The record is captured
  // by value, so the edit does not depend on the local variable.
  builder.editArea = [assets](std::vector<uint8_t>& area) {
    std::memcpy(&area[ExtraMapBlockBuilder::kRecordAt + 8], reinterpret_cast<const uint8_t*>(&assets) + 8, 8);
  };
  ExtraMapBlockBuilder::Store(builder.Build());
  gPlayState.chapter = kExtraMapChapter;
  // Cleared action data means suspend point 0, which is why the loop is expected at the idle label
  // below.
  gActionData = {};
  Proc* controller = ProcSpawn(kControllerScript, 3);
  ResumeChapterFromSuspend(controller);
  EXPECT_STREQ(GetChapterInfo(kExtraMapChapter)->name, "X01");
  EXPECT_EQ(gBattleMapGrids.width, 5);
  EXPECT_EQ(gBattleMapGrids.height, 2);
  Proc* loop = ProcFindByScript(kBattleMapMainScript);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(LabelAhead(loop), kBattleMapMainResumeIdle);
  EXPECT_NE(ProcFindByScript(kMapTaskScript), nullptr);
}

}  // namespace
