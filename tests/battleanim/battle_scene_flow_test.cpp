// A whole battle scene on a chapter map, from BeginBattleAnim to the map's
// own main loop again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "data/battle_scene_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_setup.h"
#include "tests/harness/battle/battle_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/frame_stepper.h"

namespace {

constexpr uint32_t kBattleFlowArenaTiles = 0x087CDAE0;
constexpr uint32_t kBattleFlowArenaTilesVram = 0x06013E00;

class BattleSceneFlowTest : public battle_test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
    logicLock = 0;
    ResetInterruptHandlers();
    Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
    Reg16(kRegInterruptMasterEnable) = 1;
    InstallVBlankHandler(VBlankInterruptHandler);
    gActionData.subject = actor_->id;
    gActionData.target = target_->id;
    SetupBattleAtUnitPositions(actor_, target_);
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
    for (uint16_t& hp : gBattleAnimSetup.roundHp) hp = kRoundNone;
    gBattleAnimSetup.leftUnit = &gBattleTarget;
    gBattleAnimSetup.rightUnit = &gBattleActor;
    gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
    gBattleAnimSetup.initiatingSide = 1;
    gBattleAnimSetup.animId[0] = gBattleAnimSetup.animId[1] = 0;
    gBattleConfig = kBattleReal;
  }

  FrameStepper stepper;
};

// From BeginBattleAnim to the daemon's end the scene is active and the
// logic lock is held once; afterwards both are back and the map's own
// main-loop routine runs again.
TEST_F(BattleSceneFlowTest, TheSceneHoldsTheLockFromItsStartToItsEnd) {
  InstallMainLoopRoutine(MainLoopFrame);
  EXPECT_FALSE(IsBattleAnimActive());
  BeginBattleAnim();
  EXPECT_TRUE(IsBattleAnimActive());
  EXPECT_EQ(mainLoopRoutine, EkrBattleMainCallbackIntro);
  int frames = 0;
  bool balanced = true;
  bool sawBattleLoop = false;
  for (; frames < 1000 && IsBattleAnimActive(); ++frames) {
    if (std::string(EkrBattleStateName()) == "EkrBattleAfterRounds")
      gSideRoundsDone[0] = gSideRoundsDone[1] = 1;
    balanced = balanced && LogicPauseDepth() == 1;
    sawBattleLoop = sawBattleLoop || mainLoopRoutine == EkrBattleMainCallback;
    RunMainLoopRoutine();
  }
  EXPECT_TRUE(balanced);
  EXPECT_TRUE(sawBattleLoop);
  EXPECT_FALSE(IsBattleAnimActive());
  EXPECT_EQ(LogicPauseDepth(), 0);
  EXPECT_EQ(mainLoopRoutine, MainLoopFrame);
  EXPECT_EQ(ProcFindByScript(kEkrBattleDaemonScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kEkrBattleEndingScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kEkrBattleStartingScript), nullptr);
  EXPECT_EQ(ProcFindByScript(kEkrBattleScript), nullptr);
  EXPECT_LT(frames, 1000);
}

// The closing skips the terrain fade without a background, reloads the
// link arena's sprites only in link mode, and gives the map its palette
// back outside the arena.
TEST_F(BattleSceneFlowTest, TheClosingAsksTheLinkArenaForItsSpritesOnlyInLinkMode) {
  for (int link = 0; link < 2; ++link) {
    SCOPED_TRACE(link);
    TearDown();
    SetUp();
    gBattleAnimLinkMode = link;
    // The arena's sprite tiles: a pattern the closing would decompress.
    const std::vector<uint8_t> tiles(64, 0x5A);
    rom_.PutBytes(kBattleFlowArenaTiles, EncodeLz77(tiles));
    rom_.Install();
    std::memset(ConsoleAddress(kBattleFlowArenaTilesVram), 0, tiles.size());
    gBattleAnimSetup.state.tile[0] = {3, 4};
    gBattleAnimSetup.state.tile[1] = {4, 4};
    BeginBattleEnding();
    Proc* ending = ProcFindByScript(kEkrBattleEndingScript);
    ASSERT_NE(ending, nullptr);
    int frames = 0;
    for (; frames < 100 && ProcFindByScript(kEkrBattleEndingScript); ++frames) {
      if (frames == 17) {
        EXPECT_EQ(gDisplayRegisterShadow.windowH[0], 0) << "window 0 closed before the zoom";
      }
      ProcRunTree(gProcTreeRoots[3]);
    }
    EXPECT_EQ(ConsoleAddress(kBattleFlowArenaTilesVram)[0], link ? 0x5A : 0);
    // No terrain: the start, the motions, 13 frames to the gauge's end, the
    // window, the sprites, 15 frames of zoom, the end.
    EXPECT_EQ(frames, 1 + 1 + 13 + 1 + 1 + 15 + 1);
    EXPECT_EQ(gDisplayRegisterShadow.windowH[0], 240);
    EXPECT_EQ(gDisplayRegisterShadow.windowV[0], 160);
  }
}

}  // namespace
