// Putting a chapter on the battle map: what a fresh start sets up, the loop
// it starts and the controller it holds, the skirmish fog, and the army's
// reset between chapters.
#include "flow/chapter_start.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/not_built_recorder.h"

namespace {

constexpr int kChapter = 4;
constexpr int kTemporaryClass = 81;
constexpr uint32_t kLordAbility = 0x200;

const ProcCommand kControllerScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class ChapterStartTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    rom_.PutClass(1, Class(1));
    rom_.PutClass(kTemporaryClass, Class(kTemporaryClass));
    for (int character = 1; character <= 6; ++character)
      rom_.PutCharacter(character, Character(character, 1));
    CharacterSheet lord = Character(7, 1);
    lord.abilities = kLordAbility;
    rom_.PutCharacter(7, lord);
    const std::vector<uint8_t> traps = {8, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t trapList = rom_.Builder().Add(traps);
    MapPlan plan;
    plan.eventData.assign(80, 0);
    for (int i = 0; i < 4; ++i) plan.eventData[32 + i] = static_cast<uint8_t>(trapList >> (8 * i));
    AddChapterMap(kChapter, plan);
    LoadMap(kChapter);
    ChapterInfo* info = const_cast<ChapterInfo*>(GetChapterInfo(kChapter));
    info->fogVision = 4;
    info->weather = 2;
    ProcSystemInit();
    gPlayState.chapter = kChapter;
  }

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

  NotBuiltRecorder notBuilt;
};

TEST_F(ChapterStartTest, AStartWithoutControllerSetsTheMapUpOnly) {
  gPlayState.phase = kSidePlayer;
  gPlayState.turn = 12;
  gPlayState.eventPending[0] = 0xFF;
  gPlayState.eventPending[1] = 0x33;
  gPlayState.supportGrowth = 9;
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
    notBuilt.Answer("GetChapterNodeKind", {2});
    gPlayState.flags = c.formationMade ? kPlayFlagFormationMade : 0;
    const RandomState seed = {0x1234, 0x5678, 0x9ABC};
    RestoreRandomState(&seed);
    bool seen[4] = {};
    for (int start = 0; start < 40; ++start) {
      gPlayState.fogVision = 1;
      StartChapter(nullptr);
      ASSERT_LT(gPlayState.fogVision, 4);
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
    unit->status = 0x3412;
    unit->rescue = 9;
    unit->supportMarks = 5;
    MapUnit* enemy = Place(0x81, 6);
    MapUnit* other = Place(0x41, 6);
    gPlayState.flags = kPlayFlagFormationMade | 0x40;
    ResetUnitsForNextChapter();
    EXPECT_EQ(enemy->character, nullptr);
    EXPECT_EQ(other->character, nullptr);
    EXPECT_EQ(gPlayState.flags, 0x40);
    if (c.wiped) {
      EXPECT_EQ(unit->character, nullptr);
      continue;
    }
    EXPECT_EQ(unit->state, c.stateAfter);
    EXPECT_EQ(unit->hp, 30);
    EXPECT_EQ(unit->status, 0);
    EXPECT_EQ(unit->rescue, 0);
    EXPECT_EQ(unit->supportMarks, 0);
  }
}

}  // namespace
