// The player phase after a unit's move: the action menu's opening, what a
// chosen action leaves for the next step (menu reopened, move cancelled,
// suspend save), moving again after acting, and the two menus' stand-ins.
#include "mapplay/player_action.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/camera_glide.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/menus/unit_action_menu.h"
#include "mapplay/player_phase.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/save_memory.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_actions.h"
#include "rules/unit_states.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

constexpr int kPlayerActionUnit = 1;
constexpr int kMoveAgainClass = 3;  // ability 0x2: moves on after acting
constexpr uint32_t kMovesAfterAction = 0x2;
// The unit state bit that marks a unit on its second move, after it has acted.
constexpr uint32_t kPlayerActionMovingAgain = 0x40;
// Written to suspendPoint before a step, so that finding it unchanged afterwards proves the step
// recorded no suspend point.
constexpr uint8_t kUnsetPoint = 0xEE;

// Stands in for the player phase: the labels the steps jump to, each a halt
// so that the test reads where the phase would go on.
const ProcCommand kPhaseStandInScript[] = {
    ProcCmdName("PHASE"),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseChooseDestination),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseActionMenu),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseAfterFade),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseAfterChapterEnd),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseOtherUnitRanges),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseAllEnemyRanges),
    ProcCmdHalt(),
    ProcCmdLabel(kPlayerPhaseIdleStart),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// The unit 'A' walked from its tile to 'D'.
const std::vector<std::string> kPlayerActionField = {
    "...........",
    ".A..D......",
    "...........",
    "...........",
};

class PlayerActionTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    ClassSheet moveAgain = Class(kMoveAgainClass);
    moveAgain.abilities = kMovesAfterAction;
    moveAgain.movement = 5;
    rom_.AddClassMoveCosts(moveAgain, FootCosts(), FootCosts(), FootCosts());
    rom_.PutClass(kMoveAgainClass, moveAgain);
    BuildChapter(kPlayerActionField, {{'A', kPlayerActionUnit}});
    BuildMoveUnitSpriteTable(nullptr);
    // This save memory logs its writes, which lets the suspend tests tell a save that was written
    // from one that was skipped. It has to be in place before the first-time initialisation below
    // writes to it.
    FaultySaveRam::Install();
    InitSaveRamFirstTime();
    InitKeyState(gKeyState);
    InitDefaultFont();
    ResetMenuOverrides();
    GameOptions() = kOptionSoundEffectsOff;
    gPlayState.phase = 0;
    gPlayState.fogVision = 0;
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    gMapScreenState.doneThisTurn = 0;
    gMapScreenState.resumed = 0;
    gActionData = {};
    logicLock = 0;
    // Tree 3 is the one Frame runs. The script halts right after its name, so the process stays
    // there until a step under test makes it jump.
    phase_ = ProcSpawn(kPhaseStandInScript, 3);
  }

  // The unit made active on its tile with its destination at 'D' (4, 1),
  // three movement away.
  MapUnit* Select(int klass = kFootClass) {
    MapUnit* unit = UnitBySlot(kPlayerActionUnit);
    unit->unitClass = ClassSheetOf(klass);
    SetActiveUnit(unit);
    gActionData.destinationX = 4;
    gActionData.destinationY = 1;
    // The cost is put in by hand, row first and then column, so the tests know that the move to
    // (4, 1) took 3 whatever the terrain costs.
    gBattleMapGrids.MovementMap[1][4] = 3;
    return unit;
  }

  // The unit after its move, standing at its destination.
  MapUnit* Arrive(int klass = kFootClass) {
    MapUnit* unit = Select(klass);
    // Opening the menu is the step that moves the unit to its destination and stores the move's
    // cost. The menu is closed again with no entry chosen, so a test that needs an action sets
    // actionId after this call, and the lock is released by hand.
    PlayerPhaseOpenActionMenu(phase_);
    CloseAllMenus();
    logicLock = 0;
    return unit;
  }

  // The label the phase would go on at, -1 when it did not jump.
  int Label() const {
    // A jump leaves the current command on the label itself, so this is read before the process
    // runs again and moves on to the halt behind it. Tests that expect a second jump first set
    // currentCommand back to kPhaseStandInScript + 1, the opening halt, or the old label would
    // still be read.
    const ProcCommand* command = phase_->currentCommand;
    return command->opcode == PROC_LABEL ? command->argument : -1;
  }

  static void Frame(uint16_t held) {
    FeedKeyState(gKeyState, held);
    ProcRunTree(gProcTreeRoots[3]);
  }
  // The empty frame after the key releases it, so that the next Press counts as a new key press
  // and not as a held key.
  static void Press(uint16_t key) {
    Frame(key);
    Frame(0);
  }

  Proc* phase_ = nullptr;
};

TEST_F(PlayerActionTest, OpeningTheMenuStoresTheFirstMoveOnly) {
  struct Case {
    const char* name;
    uint32_t state;
    int action;
    uint8_t done;
    int spentAfter;
    bool menu;
  };
  // Each case starts with 1 in movementSpent while the movement map says 3 for the destination. A
  // result of 3 therefore means the map's cost was stored, and 1 that the earlier cost was kept.
  const Case cases[] = {
      {"first move", 0, kUnitActionNone, 0, 3, true},
      {"moving again keeps the first move's cost", kPlayerActionMovingAgain, kUnitActionNone, 0, 1, true},
      {"reopened after a take", 0, kUnitActionNone, 0x1, 1, true},
      {"a cut move opens no menu", 0, kUnitActionMoveInterrupted, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Select();
    unit->state |= c.state;
    gActionData.movementSpent = 1;
    gActionData.actionId = static_cast<uint8_t>(c.action);
    gMapScreenState.doneThisTurn = c.done;
    // The step is installed as the phase's routine so that the check below can see it remove
    // itself, which it must do whether or not a menu opened.
    phase_->routine = PlayerPhaseOpenActionMenu;
    logicLock = 0;

    PlayerPhaseOpenActionMenu(phase_);

    EXPECT_EQ(unit->x, 4);
    EXPECT_EQ(unit->y, 1);
    EXPECT_EQ(gActionData.movementSpent, c.spentAfter);
    EXPECT_EQ(FindMenu() != nullptr, c.menu);
    EXPECT_EQ(logicLock, c.menu ? 1 : 0);  // the phase waits for the menu
    EXPECT_EQ(phase_->routine, nullptr);
    CloseAllMenus();
    // The cases share one unit, so the bit is taken off again before the next.
    unit->state &= ~c.state;
  }
}

TEST_F(PlayerActionTest, MenuCancelReturnsToTheOriginOrWaitsAfterATake) {
  MapUnit* unit = Arrive();
  ASSERT_EQ(unit->x, 4);
  gActionData.suspendPoint = kUnsetPoint;

  // Arrive chose no entry, so the action is still none and the step treats it as a cancel: the
  // unit goes back from (4, 1) to (1, 1), its cost returns to 0 and no suspend point is recorded.
  EXPECT_EQ(PlayerPhaseHandleAction(phase_), 1);
  EXPECT_EQ(Label(), kPlayerPhaseChooseDestination);
  EXPECT_EQ(unit->x, 1);
  EXPECT_EQ(unit->y, 1);
  EXPECT_EQ(ActiveUnit(), unit);
  EXPECT_TRUE(unit->state & kUnitHidden);
  EXPECT_EQ(gBattleMapGrids.UnitMap[1][1], 0);  // its cell stays empty while active
  EXPECT_EQ(gActionData.movementSpent, 0);
  EXPECT_EQ(gActionData.suspendPoint, kUnsetPoint);

  // Having taken a unit, the cancel cannot be undone: the unit waits.
  phase_->currentCommand = kPhaseStandInScript + 1;
  unit = Arrive();
  gMapScreenState.doneThisTurn = 0x1;
  EXPECT_EQ(PlayerPhaseHandleAction(phase_), 1);
  // The cancel becomes an action of its own. The phase therefore does not jump, the unit stays at
  // x = 4, and the suspend point is recorded as it is after a chosen action.
  EXPECT_EQ(gActionData.actionId, kUnitActionNoCommand);
  EXPECT_EQ(Label(), -1);
  EXPECT_EQ(unit->x, 4);
  EXPECT_EQ(gActionData.suspendPoint, kSuspendPointAfterAction);
}

// A suspend save resumed after an action whose subject slot is empty: no
// unit is active, and the phase goes back to its free cursor.
TEST_F(PlayerActionTest, AResumedActionWithoutASubjectReturnsToTheFreeCursor) {
  for (const int action : {kUnitActionNone, kUnitActionWait}) {
    SCOPED_TRACE(action);
    phase_->currentCommand = kPhaseStandInScript + 1;
    // The map holds one unit, in slot 1, so subject 7 names an empty slot and the step finds
    // nobody to make active. The recorded action must be cleared as well, even when it was a wait.
    SetActiveUnitPointer(nullptr);
    gActionData = {};
    gActionData.actionId = static_cast<uint8_t>(action);
    gActionData.subject = 7;  // nobody
    gMapScreenState.resumed = 1;
    EXPECT_EQ(PlayerPhaseHandleAction(phase_), 1);
    EXPECT_EQ(Label(), kPlayerPhaseIdleStart);
    EXPECT_EQ(gActionData.actionId, kUnitActionNone);
  }
}

TEST_F(PlayerActionTest, ActionsBeforeTheLastReopenTheMenu) {
  struct Case {
    int action;
    uint8_t bit;
  };
  // The bit is what the action adds to doneThisTurn. Each case starts from 0x10, so a trade must
  // give 0x12: an earlier mark is kept, not overwritten. Opening the trade without finishing it
  // adds nothing, yet the menu is still reopened.
  const Case cases[] = {
      {kUnitActionTake, 0x1},
      {kUnitActionGive, 0x1},
      {kUnitActionTradeDone, 0x2},
      {kUnitActionSupplyDone, 0x4},
      {kUnitActionTradeOpened, 0x0},
      {kUnitActionMountBallista, 0x8},
      {kUnitActionDismountBallista, 0x8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("action " + std::to_string(c.action));
    Arrive();
    phase_->currentCommand = kPhaseStandInScript + 1;
    gMapScreenState.doneThisTurn = 0x10;
    gActionData.actionId = static_cast<uint8_t>(c.action);
    gActionData.suspendPoint = kUnsetPoint;

    EXPECT_EQ(PlayerPhaseHandleAction(phase_), 1);
    EXPECT_EQ(gMapScreenState.doneThisTurn, 0x10 | c.bit);
    EXPECT_EQ(gActionData.actionId, kUnitActionNone);
    EXPECT_EQ(Label(), kPlayerPhaseActionMenu);
    EXPECT_EQ(gActionData.suspendPoint, kUnsetPoint);
  }

  // The reopened menu keeps the first move's cost.
  gBattleMapGrids.MovementMap[1][4] = 9;
  // doneThisTurn is still 0x18 from the last case, which marks the menu as reopened. The stored 3
  // must therefore outlast the 9 now in the movement map.
  gActionData.movementSpent = 3;
  PlayerPhaseOpenActionMenu(phase_);
  EXPECT_EQ(gActionData.movementSpent, 3);
  EXPECT_NE(FindMenu(), nullptr);
}

TEST_F(PlayerActionTest, SuspendPointOneFollowsTheChosenAction) {
  struct Case {
    const char* name;
    int action;
    int slot;
    uint16_t item;
    uint8_t resumed;
    bool saved;
  };
  const Case cases[] = {
      {"attack", kUnitActionAttack, 0, 1, 0, true},
      {"wait", kUnitActionWait, 0, 1, 0, false},
      {"item kind 100", kUnitActionUseItem, 0, 100, 0, false},
      {"item kind 193", kUnitActionUseItem, 1, 193, 0, false},
      {"item kind 137 is not among them", kUnitActionUseItem, 0, 137, 0, true},
      {"ballista attack: slot 8 holds no item", kUnitActionAttack, kActionBallistaSlot, 100, 0, true},
      {"just resumed", kUnitActionAttack, 0, 1, 1, false},
  };
  const uint8_t skipped[] = {100, 101, 102, 103, 104, 136, 138, 151, 152, 153, 193};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Arrive();
    unit->items[0] = unit->items[1] = 0;
    // The ballista slot lies past the unit's own items, so its kind goes into slot 0 while the
    // record below still names the ballista slot. A step that read slot 0 instead would meet kind
    // 100, one of the kinds that skip the save.
    unit->items[c.slot < kUnitItemSlots ? c.slot : 0] = c.item;
    gActionData.actionId = static_cast<uint8_t>(c.action);
    gActionData.itemSlot = static_cast<uint8_t>(c.slot);
    gActionData.suspendPoint = kUnsetPoint;
    gMapScreenState.resumed = c.resumed;
    // Cleared after Arrive, so the log holds just what the step under test writes.
    FaultySaveRam::ResetLog();

    EXPECT_EQ(PlayerPhaseHandleAction(phase_), 1);
    EXPECT_EQ(gActionData.suspendPoint, c.saved ? kSuspendPointAfterAction : kUnsetPoint);
    EXPECT_EQ(!FaultySaveRam::Faults().writes.empty(), c.saved);
    EXPECT_EQ(gActionData.actionId, c.action);
  }
  for (uint8_t kind : skipped) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    MapUnit* unit = Arrive();
    unit->items[2] = kind;
    gActionData.actionId = kUnitActionUseItem;
    gActionData.itemSlot = 2;
    gActionData.suspendPoint = kUnsetPoint;
    PlayerPhaseHandleAction(phase_);
    EXPECT_EQ(gActionData.suspendPoint, kUnsetPoint);
  }
}

TEST_F(PlayerActionTest, AResumedActionWritesNoSaveUntilTheNextOne) {
  MapUnit* unit = Arrive();
  unit->items[0] = 1;
  gActionData.actionId = kUnitActionAttack;
  gMapScreenState.resumed = 1;
  gActionData.suspendPoint = kUnsetPoint;
  PlayerPhaseHandleAction(phase_);
  EXPECT_EQ(gActionData.suspendPoint, kUnsetPoint);

  // The idle save clears the mark; the next action saves again.
  gActionData.suspendPoint = kSuspendPointPlayerIdle;
  SaveSuspendedGame(3);
  EXPECT_EQ(gMapScreenState.resumed, 0);
  unit = Arrive();
  unit->items[0] = 1;
  gActionData.actionId = kUnitActionAttack;
  // The point was set to the idle one above, so finding the after-action value here shows that
  // this action recorded its own.
  PlayerPhaseHandleAction(phase_);
  EXPECT_EQ(gActionData.suspendPoint, kSuspendPointAfterAction);
  EXPECT_TRUE(IsSuspendSaveValid(3));
}

TEST_F(PlayerActionTest, MovingAgainAfterActingNeedsEveryCondition) {
  struct Case {
    const char* name;
    int klass;
    uint32_t state;
    int action;
    int spent;
    bool walled;
    uint8_t fog;
    int label;
  };
  // The class moves 5, so a cost of 3 leaves 2 for a second move and a cost of 5 leaves none. A
  // label of -1 means that the unit's turn ends without a jump; under fog the second move is still
  // granted, but by way of the fade's label.
  const Case cases[] = {
      {"after waiting", kMoveAgainClass, 0, kUnitActionWait, 3, false, 0, -1},
      {"after nothing", kMoveAgainClass, 0, kUnitActionNone, 3, false, 0, kPlayerPhaseChooseDestination},
      {"after a dance", kMoveAgainClass, 0, kUnitActionDance, 3, false, 0, kPlayerPhaseChooseDestination},
      {"after a visit", kMoveAgainClass, 0, kUnitActionVisit, 3, false, 0, kPlayerPhaseChooseDestination},
      {"after an attack", kMoveAgainClass, 0, kUnitActionAttack, 3, false, 0, -1},
      {"after an item", kMoveAgainClass, 0, kUnitActionUseItem, 3, false, 0, -1},
      {"under fog waits for the fade", kMoveAgainClass, 0, kUnitActionVisit, 3, false, 3,
       kPlayerPhaseAfterFade},
      {"a class without the ability", kFootClass, 0, kUnitActionVisit, 3, false, 0, -1},
      {"already moved again", kMoveAgainClass, kPlayerActionMovingAgain, kUnitActionVisit, 3, false, 0, -1},
      {"all movement spent", kMoveAgainClass, 0, kUnitActionVisit, 5, false, 0, -1},
      {"no tile to step onto", kMoveAgainClass, 0, kUnitActionVisit, 3, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(
        c.walled ? std::vector<std::string>{".....#.....", ".A..#D#....", ".....#....."} : kPlayerActionField,
        {{'A', kPlayerActionUnit}});
    MapUnit* unit = Select(c.klass);
    // Select aims at (4, 1), but these cases end at (5, 1), the tile that the walled map closes in
    // on all four sides.
    gActionData.destinationX = 5;
    gBattleMapGrids.MovementMap[1][5] = static_cast<uint8_t>(c.spent);
    PlayerPhaseOpenActionMenu(phase_);
    CloseAllMenus();
    phase_->currentCommand = kPhaseStandInScript + 1;
    // Set after the menu has opened: with the bit already on, the opening would have kept the old
    // cost and not stored c.spent from the map.
    unit->state |= c.state;
    gActionData.actionId = static_cast<uint8_t>(c.action);
    gPlayState.fogVision = c.fog;

    PlayerPhaseFinishAction(phase_);

    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(gMapScreenState.cursorX, 5);
    EXPECT_EQ(gPlayState.cursorX, 5);
    EXPECT_EQ(gPlayState.cursorY, 1);
    if (c.label >= 0) {
      // Both bits are tested at once: the unit must be marked as moving again and must not be
      // marked as having acted, or its turn would be over.
      EXPECT_EQ(unit->state & (kPlayerActionMovingAgain | kUnitActed), kPlayerActionMovingAgain);
      EXPECT_EQ(ActiveUnit(), unit);
      // The origin moves to where the unit now stands, so a cancel during the second move brings
      // it back here and not to the tile it started the turn on.
      EXPECT_EQ(gMoveOrigin.x, 5);
      EXPECT_EQ(gActionData.movementSpent, c.spent);  // the rest of the movement is left
      EXPECT_NE(MoveUnitFindForUnit(unit), nullptr);
    } else {
      EXPECT_TRUE(unit->state & kUnitActed);
      EXPECT_EQ(MoveUnitFindForUnit(unit), nullptr);
    }
    // A second move leaves a walking unit behind; it is removed before the next case builds its
    // map anew.
    MoveUnitEndAll();
    gPlayState.fogVision = 0;
  }
}

TEST_F(PlayerActionTest, AMenuCancelWhileMovingAgainKeepsTheSpentCost) {
  MapUnit* unit = Arrive(kMoveAgainClass);
  PlayerPhaseFinishAction(phase_);
  ASSERT_EQ(Label(), kPlayerPhaseChooseDestination);
  ASSERT_TRUE(unit->state & kPlayerActionMovingAgain);

  // The second move ends one tile on; the menu is cancelled.
  gActionData.destinationX = 5;
  gBattleMapGrids.MovementMap[1][5] = 1;
  PlayerPhaseOpenActionMenu(phase_);
  CloseAllMenus();
  // The map gives 1 for the second move, but a unit moving again keeps the 3 of its first, so this
  // is neither 1 nor 4.
  EXPECT_EQ(gActionData.movementSpent, 3);
  phase_->currentCommand = kPhaseStandInScript + 1;
  EXPECT_EQ(PlayerPhaseHandleAction(phase_), 1);
  EXPECT_EQ(Label(), kPlayerPhaseChooseDestination);
  // The cancel goes back to (4, 1), where the first move ended. The cost stays at 3, where
  // cancelling a first move sets it to 0; with 0 the unit would have its whole movement to spend
  // again.
  EXPECT_EQ(unit->x, 4);
  EXPECT_TRUE(unit->state & kPlayerActionMovingAgain);
  EXPECT_EQ(gActionData.movementSpent, 3);
}

TEST_F(PlayerActionTest, ReachingTheChapterGoalWaitsForTheEndingEvent) {
  MapUnit* unit = Arrive(kMoveAgainClass);
  // An attack allows no second move even for this class, so the goal is tested at once.
  gActionData.actionId = kUnitActionAttack;
  RaiseEventFlag(kFlagChapterGoalReached);
  PlayerPhaseFinishAction(phase_);
  EXPECT_EQ(Label(), kPlayerPhaseAfterChapterEnd);
  EXPECT_EQ(unit->x, 4);

  // Moving again comes first; the goal is tested after the second move.
  LowerEventFlag(kFlagChapterGoalReached);
  phase_->currentCommand = kPhaseStandInScript + 1;
  // The same class and the same flag, but with no attack recorded this time: the second move is
  // granted before the goal is looked at.
  unit = Arrive(kMoveAgainClass);
  RaiseEventFlag(kFlagChapterGoalReached);
  PlayerPhaseFinishAction(phase_);
  EXPECT_EQ(Label(), kPlayerPhaseChooseDestination);
  LowerEventFlag(kFlagChapterGoalReached);
}

TEST_F(PlayerActionTest, TheStepsWaitAFrameWhileTheCameraScrollsToTheUnit) {
  const std::string row(40, '.');
  std::string unitRow = row;
  // Tile 35 is 560 pixels from the left edge, out of view with the camera at 0, so the step has to
  // scroll before it can go on.
  unitRow[35] = 'A';
  BuildChapter({row, unitRow, row}, {{'A', kPlayerActionUnit}});
  MapUnit* unit = UnitBySlot(kPlayerActionUnit);
  SetActiveUnit(unit);
  gMapScreenState.cameraX = 0;
  gActionData.actionId = kUnitActionAttack;
  gActionData.suspendPoint = kUnsetPoint;

  // A result of 0 tells the phase to wait and call again. The suspend point is recorded before the
  // wait, so it must already be there although the action has not gone on.
  EXPECT_EQ(PlayerPhaseHandleAction(phase_), 0);
  EXPECT_NE(ProcFindByScript(kCameraGlideScript), nullptr);
  EXPECT_EQ(gActionData.suspendPoint, kSuspendPointAfterAction);  // written before the wait

  ProcTerminateAllByScript(kCameraGlideScript);
  // The glide was ended by hand, so the phase's hold is cleared by hand too, and the next call
  // starts from a free process.
  phase_->holdCount = 0;
  EXPECT_EQ(ScrollToActiveUnit(phase_), 0);
  EXPECT_NE(ProcFindByScript(kCameraGlideScript), nullptr);

  ProcTerminateAllByScript(kCameraGlideScript);
  phase_->holdCount = 0;
  // At its rightmost position the camera shows tile 35, so there is nothing to scroll and the step
  // reports 1 at once.
  gMapScreenState.cameraX = gMapScreenState.cameraMaxX;
  EXPECT_EQ(ScrollToActiveUnit(phase_), 1);
  EXPECT_EQ(ProcFindByScript(kCameraGlideScript), nullptr);
}

TEST_F(PlayerActionTest, ReturnFromTheStatusScreenWithoutAUnitShowsEnemyRanges) {
  SetActiveUnitPointer(nullptr);
  ReturnToDestinationChoice(phase_);
  EXPECT_EQ(Label(), kPlayerPhaseAllEnemyRanges);

  phase_->currentCommand = kPhaseStandInScript + 1;
  MapUnit* unit = Select();
  ReturnToDestinationChoice(phase_);
  // With an active unit the return leaves it as the selection had it, hidden and with its map cell
  // empty, so the destination choice can go on.
  EXPECT_TRUE(unit->state & kUnitHidden);
  EXPECT_EQ(gBattleMapGrids.UnitMap[1][1], 0);
}

TEST_F(PlayerActionTest, ActionMenuOpensAwayFromTheCursorAndAnswersWaitAndB) {
  struct Case {
    const char* name;
    int cursorX;
    int cameraX;
    int column;
    uint16_t key;
    int action;
  };
  // The side is chosen from the cursor's place on the screen in pixels: 7 * 16 + 7 = 119 and 8 *
  // 16 - 8 = 120. The two cases thus stand on either side of the dividing line, the first putting
  // the menu on the right and the second on the left.
  const Case cases[] = {
      {"cursor at 119 on screen: right side, Wait", 7, -7, 22, kKeyA, kUnitActionWait},
      {"cursor at 120 on screen: left side, B", 8, 8, kMenuFirstColumn, kKeyB, kUnitActionNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMapScreenState.cursorX = static_cast<int16_t>(c.cursorX);
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    gActionData.actionId = kUnitActionNone;
    logicLock = 0;
    OpenActionMenu();
    MenuProc* menu = FindMenu();
    ASSERT_NE(menu, nullptr);
    // The words where the side's column puts them; the frame reaches
    // further left and holds the whole hand, which over the map beside the
    // window stood on whatever unit stood there.
    EXPECT_EQ(menu->items[0]->column, c.column + 1);
    EXPECT_EQ(menu->x, std::max(0, c.column - kHandColumns));
    EXPECT_EQ(menu->itemCount, 1);
    EXPECT_EQ(logicLock, 1);
    // Two frames without keys let the menu place its hand, whose position is read below, before
    // the key is pressed.
    Frame(0);
    Frame(0);
    EXPECT_GE(GetPointingHandX() - kPointingHandReach, 8 * menu->x) << "the hand's box inside the frame";
    // Wait is the one entry, so A chooses it without moving the hand. Both keys must close the
    // menu and release the lock, or the phase would stay held.
    Press(c.key);
    EXPECT_EQ(FindMenu(), nullptr);
    EXPECT_EQ(gActionData.actionId, c.action);
    EXPECT_EQ(logicLock, 0);
  }
}

TEST_F(PlayerActionTest, MapMenuEndEndsThePlayerPhaseAndBOnlyCloses) {
  // The phase lives in the logic tree under the turn loop, which the open
  // menu holds; only the menu takes the keys.
  Proc* phase = ProcSpawn(kPlayerPhaseScript, 2);
  OpenMapMenu(23);
  ASSERT_NE(FindMenu(), nullptr);
  EXPECT_EQ(FindMenu()->items[0]->column, 24);
  EXPECT_EQ(FindMenu()->x, 23 - kHandColumns) << "the frame holding the hand";
  Frame(0);
  Frame(0);
  Press(kKeyB);
  EXPECT_EQ(FindMenu(), nullptr);
  // B closes the menu and nothing more: the phase process must be the very one spawned above.
  EXPECT_EQ(ProcFindByScript(kPlayerPhaseScript), phase);

  OpenMapMenu(1);
  EXPECT_EQ(FindMenu()->items[0]->column, kMenuFirstColumn + 1) << "moved in: room for the hand";
  EXPECT_EQ(FindMenu()->x, 0) << "the frame holding the hand, at the screen's edge";
  Frame(0);
  Frame(0);
  Press(kKeyUp);  // End, the last entry, one step up from the first
  Press(kKeyA);
  EXPECT_EQ(FindMenu(), nullptr);
  // End works by ending the phase's process, so its absence is the sign that the turn can pass on;
  // the lock the menu took must be gone with it.
  EXPECT_EQ(ProcFindByScript(kPlayerPhaseScript), nullptr);
  EXPECT_EQ(logicLock, 0);
}

}  // namespace
