/*
 * Calls single routines of the computer players' scripts directly, without running a phase. Each
 * test fills the shared phase state and the current unit id, calls a routine, then reads its
 * answer from the phase's result array or the recorded decision. Both are globals, so the fixture
 * resets them before each test.
 */
#include "mapplay/ai_script_routines.h"

#include <gtest/gtest.h>

#include "data/ai_script_data.h"
#include "mapplay/ai_phase.h"
#include "mapplay/ai_scripts.h"
#include "rules/active_unit.h"
#include "rules/unit_table.h"
#include "tests/rules/ascii_chapter.h"

namespace {

constexpr int kFollowLeaderScript = 13;

class AiScriptRoutinesTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    BuildChapter({"a.....", "..b...", "......", ".....p"}, {{'a', 0x81}, {'b', 0x82}, {'p', 1}});
    gAiPhase = {};
    gAiPhase.stageIndex = 1;
    ClearAiDecision();
    UnitBySlot(0x81)->character = CharacterSheetOf(2);
    UnitBySlot(0x82)->character = CharacterSheetOf(3);
  }

  // Stores the leader as a character number, not a unit slot, in the last support entry; 0 means
  // no leader.
  static MapUnit* Follower(int id, int leaderCharacter) {
    MapUnit* unit = UnitBySlot(id);
    unit->ai1Script = kFollowLeaderScript;
    unit->ai1Position = 0;
    unit->supports[kSupportSlots - 1] = static_cast<uint8_t>(leaderCharacter);
    return unit;
  }
};

TEST_F(AiScriptRoutinesTest, QueryWithoutLeaderWritesNothingAndAbsentLeaderSaysSo) {
  MapUnit* unit = Follower(0x81, 0);
  gAiCurrentUnitId = 0x81;
  // Sevens mark the results, so an untouched entry can be told from a written 0 or 1.
  gAiPhase.result[0] = 7;
  gAiPhase.result[1] = 7;
  EXPECT_EQ(AiQueryLeaderTarget(nullptr), 0);
  EXPECT_EQ(gAiPhase.result[0], 7);
  EXPECT_EQ(gAiPhase.result[1], 7);
  // No unit on this map is given character 99, so the leader is named but absent.
  unit->supports[kSupportSlots - 1] = 99;
  EXPECT_EQ(AiQueryLeaderTarget(nullptr), 0);
  EXPECT_EQ(gAiPhase.result[1], 1);
}

TEST_F(AiScriptRoutinesTest, SmallRoutines) {
  MapUnit* unit = UnitBySlot(0x82);  // at (2, 1)
  gAiCurrentUnitId = 0x82;
  struct Rect {
    uint8_t args[4];
    int want;
  };
  // Corners are inclusive: (2, 1) lies in the one-tile rectangle, but x 2 misses 3..5 and y 1
  // misses 2..3.
  const Rect rects[] = {{{2, 1, 2, 1}, 1}, {{0, 0, 5, 3}, 1}, {{3, 0, 5, 3}, 0}, {{0, 2, 5, 3}, 0}};
  for (const Rect& r : rects) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(r.args, r.args + 4)));
    EXPECT_EQ(AiTestInRectangle(r.args), 0);
    EXPECT_EQ(gAiPhase.result[0], r.want);
  }
  unit->aiCounter = 6;
  EXPECT_EQ(AiLoadCounter(nullptr), 0);
  EXPECT_EQ(gAiPhase.result[0], 6);
  gAiPhase.stageIndex = 2;
  EXPECT_EQ(AiRestartStages(nullptr), 0);
  EXPECT_EQ(gAiPhase.stageIndex, 0);
  // After the leading 1 come x, y, target and slot, as the checks below read them back.
  const uint8_t answer[] = {1, 4, 5, 0x83, 2};
  for (int i = 0; i < 5; ++i) gAiPhase.result[i] = answer[i];
  EXPECT_EQ(AiRecordAreaItemAttack(nullptr), 1);
  EXPECT_EQ(gAiDecision.kind, kAiDecisionAttackWithSlot);
  EXPECT_EQ(gAiDecision.x, 4);
  EXPECT_EQ(gAiDecision.y, 5);
  EXPECT_EQ(gAiDecision.target, 0x83);
  EXPECT_EQ(gAiDecision.slot, 2);
  EXPECT_EQ(AiRecordSummon(nullptr), 1);
  EXPECT_EQ(gAiDecision.kind, kAiDecisionSecondSummon);
  EXPECT_EQ(gAiDecision.unit, 0x82);
}

}  // namespace
