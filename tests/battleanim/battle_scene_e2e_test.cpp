// A battle chosen by keys on the map-play chapter and played as a battle
// scene (the chapter, its animations and the frame log are in
// battle_scene_e2e_chapter.h).
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include "battleanim/battle_anim.h"
#include "battleanim/battle_popups.h"
#include "battleanim/efx_framework.h"
#include "battleanim/level_up_screen.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "tests/battleanim/battle_scene_e2e_chapter.h"
#include "tests/harness/golden.h"

namespace {

using BattleSceneE2eTest = BattleSceneE2eChapter;

TEST_F(BattleSceneE2eTest, AnAttackThroughTheMenusPlaysAsASceneAndReturnsToTheMap) {
  const SceneE2eOutcome scene = PlayTheAttack();
  ASSERT_FALSE(HasFatalFailure());
  ExpectMatchesGolden("battleanim", "battle_scene_e2e_attack.log", recorder_.Text(true));
  ExpectSceneE2eStrikes();
  EXPECT_FALSE(IsBattleAnimActive());
  EXPECT_EQ(LogicPauseDepth(), 0);
  EXPECT_EQ(mainLoopRoutine, MainLoopFrame);
  EXPECT_EQ(scene.enemyHp, 0);
  EXPECT_EQ(scene.actorExp, kSceneE2eExpBefore + 30) << "the kill's experience, no level";
  EXPECT_EQ(scene.actorLevel, 1);
  EXPECT_EQ(scene.actorHp, 18) << "the enemy missed";

  // The same battle shown on the map leaves the same chapter behind.
  TearDown();
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  SetGameOption(OptionField::kBattleDisplay, 1);
  const SceneE2eOutcome map = PlayTheAttack();
  ASSERT_FALSE(HasFatalFailure());
  ExpectSceneE2eStrikes();
  EXPECT_EQ(scene, map);
}

// Unit 1 casts Fire from two tiles: its animation starts the spell, the
// effect lands the one hit and the enemy's HP falls by it.
class BattleSceneE2eFireTest : public BattleSceneE2eChapter {
 protected:
  void SetUp() override {
    fire_ = true;
    BattleSceneE2eChapter::SetUp();
  }
};

TEST_F(BattleSceneE2eFireTest, FireFromTwoTilesPlaysItsEffectAndReturnsToTheMap) {
  const SceneE2eOutcome scene = PlayTheAttack();
  ASSERT_FALSE(HasFatalFailure());
  ExpectMatchesGolden("battleanim", "battle_scene_e2e_fire.log", recorder_.Text(true));
  ExpectSceneE2eFireStrikes();
  EXPECT_FALSE(IsBattleAnimActive());
  EXPECT_EQ(LogicPauseDepth(), 0);
  EXPECT_EQ(mainLoopRoutine, MainLoopFrame);
  EXPECT_EQ(gEfxFlags.efxSpellActive, 0u);
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  EXPECT_EQ(scene.enemyHp, 18 - kSceneE2eFireDamage);
  EXPECT_EQ(scene.actorHp, 18);
  EXPECT_GT(scene.actorExp, kSceneE2eExpBefore);
  EXPECT_EQ(scene.actorLevel, 1);

  TearDown();
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  SetGameOption(OptionField::kBattleDisplay, 1);
  const SceneE2eOutcome map = PlayTheAttack();
  ASSERT_FALSE(HasFatalFailure());
  ExpectSceneE2eFireStrikes();
  EXPECT_EQ(scene, map);
}

// Unit 1 starts five short of a level: the kill lifts it past 100, the
// fanfare halves the music, the level-up screen counts up the rows its
// growths raise, the popups tell of the sword's new rank and its breaking,
// and the map run of the same battle leaves the same unit behind.
class BattleSceneE2eLevelUpTest : public BattleSceneE2eChapter {
 protected:
  void SetUp() override {
    levelUp_ = true;
    BattleSceneE2eChapter::SetUp();
  }
};

TEST_F(BattleSceneE2eLevelUpTest, AKillPastAHundredLevelsUpInTheSceneAsOnTheMap) {
  const SceneE2eOutcome scene = PlayTheAttack();
  ASSERT_FALSE(HasFatalFailure());
  ExpectMatchesGolden("battleanim", "battle_scene_e2e_level_up.log", recorder_.Text(true));
  ExpectSceneE2eStrikes();
  EXPECT_FALSE(IsBattleAnimActive());
  EXPECT_EQ(LogicPauseDepth(), 0);
  EXPECT_EQ(mainLoopRoutine, MainLoopFrame);
  EXPECT_EQ(scene.enemyHp, 0);
  EXPECT_EQ(scene.actorHp, 18) << "the enemy missed; a level heals nothing";
  EXPECT_EQ(scene.actorLevel, 2);
  EXPECT_EQ(scene.actorExp, kSceneE2eLevelUpExpBefore + kSceneE2eKillExp - 100);
  // The growths' gains: HP, power, skill, speed, defence, resistance, luck.
  constexpr int kGains[7] = {1, 1, 0, 2, 0, 1, 0};
  std::array<int, 7> grown = statsBefore_;
  for (int stat = 0; stat < 7; ++stat) grown[stat] += kGains[stat];
  EXPECT_EQ(scene.actorStats, grown);
  EXPECT_EQ(scene.actorSwordExp, kSceneE2eSwordExp + 3)
      << "a point a blow and one more for the kill: a new rank";
  EXPECT_EQ(scene.actorFirstItem, 0) << "the sword broke";

  // The screen counted from the unit as it was to the unit as it is.
  const LevelupStats& shown = gLevelupStats;
  EXPECT_EQ(shown.levelShown, 2);
  const MapUnit* actor = UnitBySlot(1);
  const int rows[kLevelupRows] = {actor->maxHp, actor->power,   actor->skill,      actor->speed,
                                  actor->luck,  actor->defense, actor->resistance, shown.target[7]};
  for (int row = 0; row < kLevelupRows; ++row) {
    EXPECT_EQ(shown.shown[row], rows[row]) << "row " << row;
    EXPECT_EQ(shown.target[row], rows[row]) << "row " << row;
  }
  EXPECT_EQ(gEkrLevelupProc, nullptr);
  EXPECT_EQ(gBattlePopupProc, nullptr);

  TearDown();
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  SetGameOption(OptionField::kBattleDisplay, 1);
  const SceneE2eOutcome map = PlayTheAttack();
  ASSERT_FALSE(HasFatalFailure());
  ExpectSceneE2eStrikes();
  EXPECT_EQ(scene, map);
}

}  // namespace
