// The record-mode ending and the post-game joins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/unit_create.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr uint32_t kJoinDefinitions = 0x08FCE060;

constexpr ProcCommand kWaitingParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

class RecordModeEndingTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    gPlayState.flags = 0;
  }

  // Frames until the chapter's battle map lets the controller go; -1 past
  // 200. The map's loop is linked to the controller but never stepped.
  int FramesUntilHandedBack() {
    controller = StartHeldGameCtrl();
    Proc* loop = ProcSpawn(kBattleMapMainScript, 2);
    ProcUserArea<BattleMapMainState>(loop)->controller = controller;
    Proc* parent = ProcSpawn(kWaitingParent, 3);
    StartRecordModeEnding(parent);
    for (int frame = 1; frame <= 200; ++frame) {
      ProcRunTree(gProcTreeRoots[3]);
      if (controller->holdCount == 0) {
        EXPECT_EQ(ProcFindByScript(kBattleMapMainScript), nullptr) << "the battle map ends";
        return frame;
      }
    }
    return -1;
  }

  Proc* controller = nullptr;
};

TEST_F(RecordModeEndingTest, TheControllerTakesOverAfterTheFade) {
  struct Case {
    const char* name;
    uint8_t flags;
    int animationLocks;  // the game-end scene locks the map's animations
  };
  const Case cases[] = {
      {"the game-end scene plays", 0, 1},
      {"flag bit 3: no scene", kPlayStateSuspendOff, 0},
      {"flag bit 7: no scene", kPlayStateOnExtraMap, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gPlayState.flags = c.flags;
    gMapScreenState.animationLockCount = 0;
    const int frames = FramesUntilHandedBack();
    EXPECT_GE(frames, 120) << "30 + 10 + 80 frames of waits";
    EXPECT_LE(frames, 124);
    EXPECT_EQ(gMapScreenState.animationLockCount, c.animationLocks);
    EXPECT_EQ(GameCtrlStateOf(controller)->nextAction, 0) << "back to the title";
  }
}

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
      count += unit && unit->character;
    }
    return count;
  }
};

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
  gPlayState.flags = kPlayStatePostGame;
  EXPECT_EQ(JoinPostGameCharacters(nullptr), 1);
  EXPECT_NE(FindNextUnitByCharacter(10, 0), nullptr);
}

}  // namespace
