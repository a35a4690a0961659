// The battle scene's spine: "ekrBattle" from its start to its end in each
// kind of battle, the experience count, the side sequence kinds, the order
// of the two main-loop routines, the daemon's lock and the battle music.
#include "battleanim/battle_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/skill_banners.h"
#include "battleanim/efx_framework.h"
#include "data/battle_scene_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/sound/music_control.h"
#include "events/event_flags.h"
#include "events/event_quotes.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/arena.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"
#include "tests/harness/battle/animated_sides.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/not_built_recorder.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr int kSceneQuoteCharA = 5;
constexpr int kSceneQuoteCharB = 6;
constexpr uint32_t kSceneExpDigits = 0x08A44C84;
constexpr uint32_t kSceneExpDigitVram = 0x060021A0 + 14 * 32;  // the units digit

class BattleSceneTest : public ConsoleTest {
 public:  // table cases reach the fixture
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    InitKeyState(gKeyState);
    logicLock = 0;
    ClearAllAnims();
    ClearSideEfxStates();
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
    std::memset(&gActionData, 0, sizeof gActionData);
    gBattleConfig = 0;
    gBattleAnimLinkMode = 0;
    gBattleCameraSide = 1;
    sides.Install(0, 0);
    for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
    for (uint16_t& hp : gBattleAnimSetup.roundHp) hp = kRoundNone;
    gBattleAnimSetup.initiatingSide = 1;
    for (int side = 0; side < kBattleSides; ++side) {
      gBattleAnimSetup.gauge.currentHp[side] = gBattleAnimSetup.gauge.maxHp[side] = 20;
    }
    // Digit tiles whose bytes tell the digit: 1 + digit.
    for (int digit = 0; digit <= 10; ++digit) {
      for (int b = 0; b < 32; ++b)
        rom.Put8(kSceneExpDigits + 32 * static_cast<uint32_t>(digit) + b, static_cast<uint8_t>(1 + digit));
    }
    // A battle quote between the two test characters, any chapter.
    rom.Put16(kBattleQuoteTable, kSceneQuoteCharA);
    rom.Put16(kBattleQuoteTable + 2, kSceneQuoteCharB);
    rom.Put16(kBattleQuoteTable + 4, 255);
    rom.Put16(kBattleQuoteTable + 16, 0xFFFF);
    rom.Install();
    InstallVBlankHandler(VBlankInterruptHandler);
  }

  // "ekrBattle" started as the opening's end starts it.
  void StartScene() {
    StartEkrBattle();
    ASSERT_NE(gEkrBattleProc, nullptr);
  }

  // One main-loop frame of the installed routine, then what the rounds would
  // have done by now: each animated side plays its rounds for `roundFrames`.
  void Frame() {
    RunMainLoopRoutine();
    ++frame;
  }

  // State runs "State n" of consecutive frames, until the scene is done or
  // the cap; the rounds report done `roundFrames` after they start.
  std::string Trace(int cap = 600, int roundFrames = 5) {
    std::vector<std::pair<std::string, int>> runs;
    int sinceRounds = -1;
    for (int n = 0; n < cap && gEkrBattleProc; ++n) {
      const std::string state = EkrBattleStateName();
      if (runs.empty() || runs.back().first != state) {
        runs.push_back({state, 0});
      }
      ++runs.back().second;
      if (state == "EkrBattleAfterRounds" && sinceRounds < 0) sinceRounds = 0;
      if (sinceRounds >= 0 && ++sinceRounds == roundFrames) {
        for (int side = 0; side < kBattleSides; ++side)
          gSideRoundsDone[side] = gBattleAnimSetup.sideAnimated[side];
      }
      if (state == "EkrBattleSetDone") sinceRounds = -1;
      Frame();
      if (afterFrame) afterFrame(this);
    }
    std::string out;
    for (const auto& [state, count] : runs) out += state + " " + std::to_string(count) + "\n";
    return out;
  }

  FrameStepper stepper;
  NotBuiltRecorder recorder;
  RomBuilder rom;
  AnimatedSides sides;
  int frame = 0;
  void (*afterFrame)(BattleSceneTest*) = nullptr;
};

// The common tail of a battle without experience: 30 frames after the HP
// bars, the popups, the closing.
const char* const kSceneTailNoExp =
    "EkrBattleBeginExpStage 1\n"
    "EkrBattleWaitHpBars 1\n"
    "EkrBattlePauseBeforeExp 30\n"
    "EkrBattleStartPopups 1\n"
    "EkrBattleWaitPopups 1\n"
    "EkrBattleBeginClosing 1\n"
    "EkrBattleEndSideSequences 3\n"
    "EkrBattleSetDone 1\n";

struct SceneTraceCase {
  const char* name;
  void (*arrange)(BattleSceneTest*);
  std::string trace;
  int arenaResult;  // -1: none written
};

TEST_F(BattleSceneTest, StateTraces) {
  const std::string opening =
      "EkrBattleInit 1\nEkrBattleWaitIntro 1\nEkrBattleBeginSequences 1\n"
      "EkrBattleStartSideSequences 3\nEkrBattleCameraToInitiator 1\n";
  const std::string rounds =
      "EkrBattleStartStatusEffects 1\nEkrBattleCheckTriangle 1\nEkrBattleStartRounds 31\n"
      "EkrBattleEndSetupPhase 1\nEkrBattleCheckClassChange 1\nEkrBattleAfterRounds 5\n";
  const SceneTraceCase cases[] = {
      {"plain", [](BattleSceneTest*) {}, opening + rounds + kSceneTailNoExp, -1},
      {"quote",
       [](BattleSceneTest*) {
         gActionData.actionId = 2;
         gBattleAnimSetup.characterId[1] = kSceneQuoteCharA;
         gBattleAnimSetup.characterId[0] = kSceneQuoteCharB;
       },
       "EkrBattleInit 1\nEkrBattleWaitIntro 1\nEkrBattleSetupWindows 1\nEkrBattleShowWindows 1\n"
       "EkrBattleWaitWindows 1\nEkrBattleBeginSequences 1\nEkrBattleStartSideSequences 3\n"
       "EkrBattleCameraToInitiator 1\n" +
           rounds + kSceneTailNoExp,
       -1},
      {"pan",
       [](BattleSceneTest*) {
         gBattleAnimSetup.state.distanceMode = kDistanceMiddle;
         gBattleCameraSide = 0;
       },
       "EkrBattleInit 1\nEkrBattleWaitIntro 1\nEkrBattleBeginSequences 1\nEkrBattleStartSideSequences 3\n"
       "EkrBattleCameraToInitiator 1\nEkrBattleWaitCameraPan 8\nEkrBattleStartStatusEffects 1\n"
       "EkrBattleCheckTriangle 1\nEkrBattleStartRounds 23\nEkrBattleEndSetupPhase 1\n"
       "EkrBattleCheckClassChange 1\nEkrBattleAfterRounds 5\n" +
           std::string(kSceneTailNoExp),
       -1},
      {"link",
       [](BattleSceneTest*) {
         gBattleAnimLinkMode = 1;
         gBattleAnimSetup.gauge.expGain[1] = 10;
       },
       opening + rounds + kSceneTailNoExp, -1},
      {"left HP 0 in the arena",
       [](BattleSceneTest*) {
         gBattleConfig = kBattleArena;
         gBattleAnimSetup.arenaBattle = 1;
         gBattleAnimSetup.gauge.currentHp[0] = 0;
       },
       "EkrBattleInit 1\nEkrBattleWaitIntro 31\nEkrBattleBeginSequences 1\nEkrBattleStartSideSequences 3\n"
       "EkrBattleCameraToInitiator 1\n" +
           rounds + kSceneTailNoExp,
       1},
      {"right HP 0 in the arena",
       [](BattleSceneTest*) {
         gBattleConfig = kBattleArena;
         gBattleAnimSetup.arenaBattle = 1;
         gBattleAnimSetup.gauge.currentHp[1] = 0;
       },
       "EkrBattleInit 1\nEkrBattleWaitIntro 31\nEkrBattleBeginSequences 1\nEkrBattleStartSideSequences 3\n"
       "EkrBattleCameraToInitiator 1\n" +
           rounds + kSceneTailNoExp,
       2},
      {"B held in the arena",
       [](BattleSceneTest* t) {
         gBattleConfig = kBattleArena;
         gBattleAnimSetup.arenaBattle = 1;
         t->stepper.Host().boundKeys = kKeyB;
       },
       "EkrBattleInit 1\nEkrBattleWaitIntro 31\nEkrBattleBeginSequences 1\nEkrBattleStartSideSequences 3\n"
       "EkrBattleCameraToInitiator 1\n" +
           rounds + kSceneTailNoExp,
       4},
  };
  for (const SceneTraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange(this);
    SetArenaMatchState(0xFF);
    StartScene();
    EXPECT_EQ(Trace(), c.trace);
    EXPECT_EQ(gBattleSceneDone, 1);
    EXPECT_EQ(gEkrBattleProc, nullptr) << "the main-loop routine ends it";
    if (c.arenaResult >= 0) {
      EXPECT_EQ(GetArenaMatchState(), c.arenaResult);
    }
    stepper.Host().boundKeys = 0;
  }
}

}  // namespace
