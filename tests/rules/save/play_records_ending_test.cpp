// The record-mode ending and the post-game joins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "events/event_flags.h"
#include "events/game_end_scene.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/unit_create.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/rules_fixture.h"

namespace {

// Base address of the ten unit definitions that the join fixture plants, 40 bytes apart, so
// definition k lies at this address plus 40 * k.
constexpr uint32_t kJoinDefinitions = 0x08FCE060;

// Halts before its end, so it stays alive as the proc the ending is started under.
constexpr ProcCommand kWaitingParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

// Drives the ending one frame at a time and notes when the scene is present and when the held
// controller is released; the test then compares those frames with the expected timing.
class RecordModeEndingTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    gPlayState.flags = 0;
  }

  struct Run {
    int sceneFirst = -1;  // the frames in which the game-end scene is there
    int sceneLast = -1;
    int handBack = -1;           // the frame the controller is let go; -1 past the limit
    bool actionInScene = false;  // its next action was set while the scene lived
  };

  // Frames of the ending, with A newly pressed at `pressAt`. The chapter's
  // battle map is linked to the controller but never stepped.
  Run RunEnding(int pressAt) {
    controller = StartHeldGameCtrl();
    Proc* loop = ProcSpawn(kBattleMapMainScript, 2);
    ProcUserArea<BattleMapMainState>(loop)->controller = controller;
    Proc* parent = ProcSpawn(kWaitingParent, 3);
    StartRecordModeEnding(parent);
    Run run;
    // The longest case should finish by frame 120 + 1708 + 4 = 1832, so 2000 leaves room. An
    // ending that overruns leaves handBack at -1, which fails the lower bound in the test.
    for (int frame = 1; frame <= 2000; ++frame) {
      // Frames count from 1, so a pressAt of -1 matches none of them and A is never pressed.
      FeedKeyState(gKeyState, frame == pressAt ? kKeyA : 0);
      // The map proc was spawned with 2 and the parent with 3, so running this one root steps the
      // parent's tree alone.
      ProcRunTree(gProcTreeRoots[3]);
      if (ProcFindByScript(kGameEndSceneScript)) {
        if (run.sceneFirst < 0) run.sceneFirst = frame;
        run.sceneLast = frame;
        // Or-ing over the frames keeps a single early write visible, even if a later frame looks
        // untouched again.
        run.actionInScene |= GameCtrlStateOf(controller)->nextAction != kUntouchedCtrlByte;
      }
      // Checked after the scene in the same frame: a release while the scene is still there would
      // make handBack equal to sceneLast, and the test asks for strictly greater.
      if (controller->holdCount == 0) {
        EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), nullptr) << "the battle map ends";
        run.handBack = frame;
        break;
      }
    }
    return run;
  }

  Proc* controller = nullptr;
};

// The fade takes 30 + 10 + 80 frames; then the game-end scene, unless flag
// bit 3 or 7, holds the ending until A or its time-out and fade-out, and only
// then is the game handed back to the controller.
TEST_F(RecordModeEndingTest, TheControllerTakesOverAfterTheScene) {
  constexpr int kFade = 30 + 10 + 80;
  constexpr int kSceneWait = 176 + 1500 + 32;  // fade-in, time-out, fade-out
  struct Case {
    const char* name;
    uint8_t flags;
    int pressAt;
    bool scene;
    int handBackFrom, handBackTo;
  };
  // A at frame 400 comes after the fade and the scene's fade-in, 120 + 176 = 296, so just the
  // 32-frame fade-out is left: 432, with 4 frames of slack. Without the scene the ending is over
  // near frame 120, long before that press.
  const Case cases[] = {
      {"A ends the scene", 0, 400, true, 400 + 32, 400 + 32 + 4},
      {"the scene's time-out", 0, -1, true, kFade + kSceneWait, kFade + kSceneWait + 4},
      {"flag bit 3: no scene, at once", kPlayStateSuspendOff, -1, false, kFade, kFade + 4},
      {"flag bit 7: no scene, at once", kPlayStateOnExtraMap, 400, false, kFade, kFade + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh proc system, since the parent of the previous run is still halted in
    // its tree.
    SetUp();
    InitKeyState(gKeyState);
    gPlayState.flags = c.flags;
    // Starts at zero so that the 1 expected below can be told to be the scene's own lock, which is
    // still held after the hand-back.
    gMapScreenState.animationLockCount = 0;
    const Run run = RunEnding(c.pressAt);
    if (c.scene) {
      EXPECT_GE(run.sceneFirst, kFade);
      EXPECT_LE(run.sceneFirst, kFade + 4);
      EXPECT_GT(run.handBack, run.sceneLast) << "the hand-back waits for the scene";
    } else {
      EXPECT_EQ(run.sceneFirst, -1);
    }
    EXPECT_FALSE(run.actionInScene);
    EXPECT_GE(run.handBack, c.handBackFrom);
    EXPECT_LE(run.handBack, c.handBackTo);
    EXPECT_EQ(gMapScreenState.animationLockCount, c.scene ? 1 : 0) << "the scene locks the map's animations";
    EXPECT_EQ(GameCtrlStateOf(controller)->nextAction, 0) << "back to the title";
  }
}

// Starts in the post-game with an empty army. Event flag 103 + k goes with definition k, whose
// character is k + 1.
class PostGameJoinTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 12; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    rom_.PutClass(1, Class(1));
    for (int k = 0; k < 10; ++k) {
      UnitDefinition definition{};
      definition.character = static_cast<uint8_t>(1 + k);
      // Sets bit 3, puts 1 + k from bit 8 and 2 from bit 14; for k = 2 the word is 0x8308. The
      // part from bit 8 is the one that differs between definitions.
      WriteBitField(definition.word, 0, 32, static_cast<uint32_t>(1 << 3 | (1 + k) << 8 | 2 << 14));
      rom_.Builder().PutRecord(kJoinDefinitions + 40 * static_cast<uint32_t>(k), definition);
    }
    rom_.Install();
    ProcSystemInit();  // a joining unit is announced by a popup
    ClearPermanentEventFlags();
    gPlayState.flags = kPlayStatePostGame;
  }

  static int ArmySize() {
    int count = 0;
    for (int id = 1; id < 64; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      // Adds 1 for a slot that exists and holds a character, and 0 for an empty one.
      count += unit && unit->character;
    }
    return count;
  }
};

// Two flags are raised at once to show that a call adds one unit and returns 1; the next call goes
// on to the later character.
TEST_F(PostGameJoinTest, TheFirstFlaggedCharacterNotInTheArmyJoins) {
  RaiseEventFlag(103 + 2);  // character 3
  RaiseEventFlag(103 + 5);  // character 6
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 1);
  ASSERT_NE(FindNextUnitByCharacter(3, 0), nullptr);
  EXPECT_EQ(FindNextUnitByCharacter(6, 0), nullptr);
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 1) << "character 3 is in the army now";
  EXPECT_NE(FindNextUnitByCharacter(6, 0), nullptr);
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 0);
  EXPECT_EQ(ArmySize(), 2);
}

TEST_F(PostGameJoinTest, NobodyJoinsOutsideThePostGameOrWithoutAFlag) {
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 0) << "no flag";
  RaiseEventFlag(103 + 9);
  gPlayState.flags = 0;
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 0) << "not the post-game";
  EXPECT_EQ(ArmySize(), 0);
  // The flag raised above is still up, so the refused call has used nothing and the same character
  // can join now.
  gPlayState.flags = kPlayStatePostGame;
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 1);
  EXPECT_NE(FindNextUnitByCharacter(10, 0), nullptr);
}

}  // namespace
