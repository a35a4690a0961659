// The battle scene's spine: "ekrBattle" from its start to its end in each
// kind of battle, the experience count, the side sequence kinds, the order
// of the two main-loop routines, the daemon's lock and the battle music.
#include "battleanim/battle_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/skill_banners.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_framework.h"
#include "battleanim/level_up_screen.h"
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
#include "tests/harness/map_play_recorder.h"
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
    sides = AnimatedSides{};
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
    ResetInterruptHandlers();
    Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
    Reg16(kRegInterruptMasterEnable) = 1;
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
       // The windows slide out over 7 frames and back over 7.
       "EkrBattleInit 1\nEkrBattleWaitIntro 1\nEkrBattleSetupWindows 8\nEkrBattleShowWindows 1\n"
       "EkrBattleWaitWindows 8\nEkrBattleBeginSequences 1\nEkrBattleStartSideSequences 3\n"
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

// With a triangle attack the rounds start one frame after it is over.
TEST_F(BattleSceneTest, TriangleAttackWaitsThenStartsTheRoundsAtOnce) {
  MapUnit partner{};
  gBattleAnimSetup.trianglePartner[0] = &partner;
  StartScene();
  afterFrame = [](BattleSceneTest* t) {
    if (t->frame == 20) gTriangleAttackDone = 1;
  };
  const std::string trace = Trace();
  EXPECT_NE(trace.find("EkrBattleCheckTriangle 1\nEkrBattleWaitTriangle "), std::string::npos) << trace;
  EXPECT_NE(trace.find("\nEkrBattleStartRounds 1\n"), std::string::npos) << trace;
}

// Whether the level-up fanfare ("ekrLvupFan") runs.
bool BattleSceneFanfareRuns() {
  for (const Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == "ekrLvupFan") return true;
  }
  return false;
}

// 95 + 10: the bar counts 95..99 and then 0..5; the fanfare starts at frame
// 24 of the level-up check, then the level-up screen; below 100 the popups
// follow without either.
TEST_F(BattleSceneTest, ExperienceCountsPastOneHundredAndTheFanfareOnlyThen) {
  struct Case {
    int before, gain;
    std::string shown;  // tens and units digit per frame of the count
    bool levelUp;
  };
  const Case cases[] = {
      {95, 10, "95 96 97 98 99 -0 -1 -2 -3 -4 -5 ", true},
      {50, 3, "50 51 52 53 ", false},
      {95, 5, "95 96 97 98 99 -0 ", true},  // exactly 100 levels up
      {95, 4, "95 96 97 98 99 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    SetUp();
    gBattleAnimSetup.gauge.expBefore[1] = static_cast<int16_t>(c.before);
    gBattleAnimSetup.gauge.expGain[1] = static_cast<int16_t>(c.gain);
    StartScene();
    std::string shown;
    int checkFrame = 0, fanfareAt = -1;
    bool levelUp = false, sawPopups = false, sawScreen = false;
    for (int n = 0; n < 600 && gEkrBattleProc; ++n) {
      const std::string state = EkrBattleStateName();
      if (state == "EkrBattleAfterRounds") gSideRoundsDone[0] = gSideRoundsDone[1] = 1;
      const bool fanfareBefore = BattleSceneFanfareRuns();
      Frame();
      if (state == "EkrBattleFillExpBar") {
        const uint8_t* vram = ConsoleAddress<uint8_t>(kSceneExpDigitVram);
        const int tens = vram[-32] - 1, units = vram[0] - 1;
        shown += (tens == 10 ? std::string("-") : std::to_string(tens)) + std::to_string(units) + " ";
      }
      if (state == "EkrBattleCheckLevelUp") ++checkFrame;
      if (BattleSceneFanfareRuns() && !fanfareBefore && fanfareAt < 0) fanfareAt = checkFrame;
      if (state == "EkrBattleStartLevelup") levelUp = true;
      if (state == "EkrBattleStartPopups") sawPopups = true;
      if (gEkrLevelupProc) sawScreen = true;
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(fanfareAt, c.levelUp ? 24 : -1);
    EXPECT_EQ(levelUp, c.levelUp);
    EXPECT_EQ(sawScreen, c.levelUp);
    EXPECT_EQ(gEkrLevelupProc, nullptr) << "the scene ends the level-up screen once it is done";
    EXPECT_EQ(checkFrame, 41);
    EXPECT_TRUE(sawPopups) << "the popups come after the level-up screen too";
  }
}

// Only the left side gets kinds 1 and 2; kind 3 takes class 60 with item
// 170 against the other faction, neither side stopped by its status or the
// other's weapon.
TEST_F(BattleSceneTest, SideSequenceKinds) {
  struct Case {
    const char* name;
    int leftClass, rightClass;
    int leftStatus, rightWeapon, leftWeapon;
    int rightId;  // the right unit's id in the unit table
    int leftAnimated;
    int left, right;  // kinds
  };
  const Case cases[] = {
      {"dragon", 102, 1, 0, 1, 1, 0x81, 1, 2, 0},
      {"special", 101, 1, 0, 1, 1, 0x81, 1, 1, 0},
      {"no kind on the right", 1, 102, 0, 1, 1, 0x81, 1, 0, 0},
      {"transforms", 60, 1, 0, 1, 170, 0x81, 1, 3, 0},
      {"status 2", 60, 1, 2, 1, 170, 0x81, 1, 0, 0},
      {"status 11", 60, 1, 11, 1, 170, 0x81, 1, 0, 0},
      {"status 13", 60, 1, 13, 1, 170, 0x81, 1, 0, 0},
      {"status 3 still transforms", 60, 1, 3, 1, 170, 0x81, 1, 3, 0},
      {"weapon 81", 60, 1, 0, 81, 170, 0x81, 1, 0, 0},
      {"weapon 83", 60, 1, 0, 83, 170, 0x81, 1, 0, 0},
      {"weapon 181", 60, 1, 0, 181, 170, 0x81, 1, 0, 0},
      {"same faction", 60, 1, 0, 1, 170, 0x02, 1, 0, 0},
      {"not animated", 60, 1, 0, 1, 170, 0x81, 0, 0, 0},
      {"another item", 60, 1, 0, 1, 171, 0x81, 1, 0, 0},
      {"right side transforms", 1, 60, 0, 170, 1, 0x81, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    sides.classes[0].number = static_cast<uint8_t>(c.leftClass);
    sides.classes[1].number = static_cast<uint8_t>(c.rightClass);
    sides.characters[0].number = 10;
    sides.characters[1].number = 11;
    sides.units[0].unit.status = static_cast<uint16_t>(c.leftStatus);
    sides.units[0].weaponBefore = static_cast<uint16_t>(c.leftWeapon | 0x100);
    sides.units[1].weaponBefore = static_cast<uint16_t>(c.rightWeapon | 0x100);
    gBattleAnimSetup.sideAnimated[0] = static_cast<uint16_t>(c.leftAnimated);
    MapUnit* left = UnitBySlot(1);
    MapUnit* right = UnitBySlot(c.rightId);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->character = &sides.characters[0];
    left->id = 1;
    right->character = &sides.characters[1];
    right->id = static_cast<uint8_t>(c.rightId);
    gSideEfxStates[0].kind = gSideEfxStates[1].kind = 7;
    AssignSideSequenceKinds();
    EXPECT_EQ(gSideEfxStates[0].kind, c.left);
    EXPECT_EQ(gSideEfxStates[1].kind, c.right);
    left->character = right->character = nullptr;
  }
  gBattleAnimSetup.state.distanceMode = kDistanceOneAnimated;
  gSideEfxStates[0].kind = 7;
  AssignSideSequenceKinds();
  EXPECT_EQ(gSideEfxStates[0].kind, 7) << "only distance modes 0-2 are assigned";
}

// What each process tree saw of the animation interpreter: the timer of an
// instance waiting on a long frame, counted down once per frame by it.
std::vector<std::string> gSceneOrderLog;
AnimInstance* gSceneOrderAnim;
template <int Tree>
void SceneOrderStep(Proc*) {
  gSceneOrderLog.push_back(std::to_string(Tree) + ":" + std::to_string(gSceneOrderAnim->timer));
}
template <int Tree>
const ProcCommand kSceneOrderScript[] = {ProcCmdSetRoutine(SceneOrderStep<Tree>), ProcCmdEnd()};

TEST_F(BattleSceneTest, BothMainLoopRoutinesWalkTheTreesInTheirOrder) {
  const uint32_t list = rom.Allocate(16);
  rom.Put32(list, 0);
  const uint32_t script = rom.Allocate(8);
  rom.Put32(script, (list & 0x0FFFFFFC) | 0x70000003);  // a frame of 31 frames
  rom.Put32(script + 4, 0x80000000);
  rom.Install();
  gSceneOrderAnim = CreateAnim(ConsoleAddress<const uint32_t>(script), 1);
  ASSERT_NE(gSceneOrderAnim, nullptr);
  ProcSpawn(kSceneOrderScript<1>, 1);
  ProcSpawn(kSceneOrderScript<2>, 2);
  ProcSpawn(kSceneOrderScript<3>, 3);
  ProcSpawn(kSceneOrderScript<4>, 4);
  ProcSpawn(kSceneOrderScript<5>, 5);
  auto frame = [&](MainLoopRoutine routine) {
    gSceneOrderLog.clear();
    InstallMainLoopRoutine(routine);
    RunMainLoopRoutine();
    std::string out;
    for (const std::string& entry : gSceneOrderLog) out += entry + " ";
    return out;
  };
  frame(EkrBattleMainCallbackIntro);  // the first frame starts the long one
  const int t = gSceneOrderAnim->timer;
  const std::string n = std::to_string(t), m = std::to_string(t - 1), k = std::to_string(t - 2);
  EXPECT_EQ(frame(EkrBattleMainCallbackIntro),
            "1:" + n + " 2:" + n + " 3:" + n + " 5:" + n + " 4:" + n + " ");
  EXPECT_EQ(frame(EkrBattleMainCallback), "2:" + m + " 3:" + m + " 5:" + m + " 1:" + m + " 4:" + k + " ");
  PauseLogicProcs();
  EXPECT_EQ(frame(EkrBattleMainCallback).find("2:"), std::string::npos) << "tree 2 waits while locked";
  ResumeLogicProcs();
}

// The song a scene starts with: the delayed start it leaves, -1 for none.
int SceneSongStarted() {
  Proc* proc = ProcFindByScript(kDelayedSongStartScript);
  return proc ? *reinterpret_cast<const int*>(proc->userArea) : -1;
}

TEST_F(BattleSceneTest, BattleMusicChoice) {
  struct Case {
    const char* name;
    void (*arrange)(BattleSceneTest*);
    int song;
    int changed;
  };
  const Case cases[] = {
      {"mute", [](BattleSceneTest*) { gMapScreenState.flags |= kMapFlagBit5; }, -1, 0},
      {"arena", [](BattleSceneTest*) { gBattleAnimSetup.arenaBattle = 1; }, 57, 1},
      {"link", [](BattleSceneTest*) { gBattleAnimLinkMode = 1; }, 57, 1},
      {"one-sided", [](BattleSceneTest*) { gBattleAnimSetup.state.distanceMode = kDistanceOneSided; }, 35, 1},
      {"190 first",
       [](BattleSceneTest* t) {
         t->sides.characters[0].number = 190;
         UnitBySlot(0x81)->character = &t->sides.characters[0];
         UnitBySlot(0x81)->id = 0x81;
       },
       30, 1},
      {"190 later",
       [](BattleSceneTest* t) {
         t->sides.characters[0].number = 190;
         UnitBySlot(0x81)->character = &t->sides.characters[0];
         UnitBySlot(0x81)->id = 0x81;
         SetPermanentFlag130();
       },
       85, 1},
      {"song weapon",
       [](BattleSceneTest* t) {
         t->sides.units[1].weaponBefore = 0x100 | 133;
         gBattleAnimSetup.rounds[1] = 0;  // the right side attacks
       },
       31, 1},
      {"boss on the left",
       [](BattleSceneTest* t) {
         t->sides.characters[0].number = 77;
         MapUnit* unit = UnitBySlot(0x81);
         unit->character = &t->sides.characters[0];
         unit->id = 0x81;
       },
       28, 1},
      {"a player listed as a boss",
       [](BattleSceneTest* t) {
         t->sides.characters[0].number = 77;
         MapUnit* unit = UnitBySlot(2);
         unit->character = &t->sides.characters[0];
         unit->id = 2;
       },
       25, 1},
      {"refresh class",
       [](BattleSceneTest* t) {
         t->sides.classes[1].number = 77;
         gBattleConfig = kBattleItemEffect;
       },
       32, 1},
      {"kind 1 weapon", [](BattleSceneTest*) { gBattleActor.weaponBefore = 0x100 | 82; }, 33, 1},
      {"kind 2 weapon", [](BattleSceneTest*) { gBattleActor.weaponBefore = 0x100 | 140; }, 34, 1},
      {"enemy strikes first", [](BattleSceneTest*) { gBattleActor.unit.id = 0x81; }, 26, 1},
      {"player strikes first", [](BattleSceneTest*) { gBattleActor.unit.id = 0x01; }, 25, 1},
      {"the target strikes first",
       [](BattleSceneTest*) {
         gBattleActor.unit.id = 0x01;
         gBattleTarget.unit.id = 0x81;
         gStrikeList.entries[0] = kStrikeByTarget;
       },
       26, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gBattleTarget, 0, sizeof gBattleTarget);
    std::memset(&gStrikeList, 0, sizeof gStrikeList);
    for (int slot : {1, 2, 0x81}) UnitBySlot(slot)->character = nullptr;
    ClearPermanentEventFlags();
    c.arrange(this);
    StartBattleMusic();
    EXPECT_EQ(SceneSongStarted(), c.song);
    if (std::string(c.name) == "190 first") {
      EXPECT_TRUE(IsPermanentFlag130Set());
    }
    EXPECT_EQ(gBattleMusicChanged, c.changed);
    for (int slot : {1, 2, 0x81}) UnitBySlot(slot)->character = nullptr;
  }
}

// The map's song comes back at the end only when the scene changed it and
// is neither a promotion nor muted; otherwise its id is only committed.
TEST_F(BattleSceneTest, TheMapSongIsRestoredOnlyWhenTheSceneChangedIt) {
  struct Case {
    const char* name;
    uint16_t config;
    bool muteAtStart, muteAtEnd;
    bool resumed;
  };
  const Case cases[] = {
      {"ordinary", 0, false, false, true},  {"promotion", kBattleClassChange, false, false, false},
      {"muted", 0, true, true, false},      {"muted only at the end", 0, false, true, false},
      {"unchanged", 0, true, false, false},
  };
  constexpr int kMapSong = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PlaySongNow(kMapSong, nullptr);
    gBattleConfig = c.config;
    if (c.muteAtStart) gMapScreenState.flags |= kMapFlagBit5;
    StartBattleMusic();
    gMapScreenState.flags = c.muteAtEnd ? kMapFlagBit5 : 0;
    RestoreMusicAfterBattle();
    EXPECT_EQ(IsMusicPlaying(), c.resumed || c.muteAtStart);
    if (!c.muteAtStart) {
      EXPECT_EQ(GetPlayingSongId(), kMapSong) << "the map song's id is current again";
    }
  }
}

// The transformation: 60 frames asleep, the change, the intro reported once
// the changing animation rests on its end; at the end request it changes
// back (or, with no HP left, takes the last animation and clears the left
// effect index) and reports its end with the kind cleared.
TEST_F(BattleSceneTest, TransformationReportsItsIntroAndItsEnd) {
  struct Case {
    int hp;
    int animAfterEnd;
    int effectIndex;
  };
  const Case cases[] = {{5, 198, 7}, {0, 198, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    SetUp();
    SetBattleAnimPositions();
    gBattleAnimSetup.state.effectIndex[0] = 7;
    gBattleAnimSetup.roundHp[0] = static_cast<uint16_t>(c.hp);
    gSideEfxStates[0].kind = kSideEfxTransform;
    AnimInstance* anim = gBattleAnimSlots[0];
    ASSERT_NE(anim, nullptr);
    StartTransformSequence(anim);
    EXPECT_EQ(GetSideEfxFlags(anim), kSideEfxStarted);
    int introAt = -1;
    for (int n = 1; n <= 200 && introAt < 0; ++n) {
      ProcRunTree(gProcTreeRoots[3]);
      RunAnimScripts();
      if (IsSideEfxIntroDone(anim)) introAt = n;
    }
    // The first walk starts the sleep; 60 frames asleep, the change, its end
    // word at once, then the report.
    EXPECT_EQ(introAt, 64);
    EXPECT_EQ(gBattleAnimSetup.animId[0], 195);
    for (int n = 0; n < 10; ++n) ProcRunTree(gProcTreeRoots[3]);
    EXPECT_FALSE(IsSideEfxEndDone(anim)) << "it waits for the end request";
    RequestSideEfxEnd(anim);
    for (int n = 0; n < 10 && !IsSideEfxEndDone(anim); ++n) {
      ProcRunTree(gProcTreeRoots[3]);
      RunAnimScripts();
    }
    EXPECT_TRUE(IsSideEfxEndDone(anim));
    EXPECT_EQ(gSideEfxStates[0].kind, 0);
    EXPECT_EQ(gBattleAnimSetup.animId[0], c.animAfterEnd);
    EXPECT_EQ(gBattleAnimSetup.state.effectIndex[0], c.effectIndex);
  }
}

// The change sounds 220 on its 26th frame while the changing animation
// still plays, and 222 once it rests on its end word, both at most once.
TEST_F(BattleSceneTest, TransformationSoundsOnTheTwentySixthFrameOfTheChange) {
  AddSilentSongs(rom, {220, 222});
  rom.Install();
  SoundInit();
  MapPlayRecorder sounds;
  sounds.WatchSongs({220, 222});
  sounds.Start();
  SetBattleAnimPositions();
  gSideEfxStates[0].kind = kSideEfxTransform;
  AnimInstance* anim = gBattleAnimSlots[0];
  ASSERT_NE(anim, nullptr);
  StartTransformSequence(anim);
  constexpr int kRestsFrom = 100;          // the changing animation reaches its end word
  std::vector<std::pair<int, int>> heard;  // frame, sound
  for (int n = 1; n <= kRestsFrom + 5; ++n) {
    ClearSoundPlayedFlag();
    anim->control =
        static_cast<uint16_t>((anim->control & ~kAnimSignalMask) | (n >= kRestsFrom ? kAnimSignalEnd : 0));
    ProcRunTree(gProcTreeRoots[3]);
    sounds.Poll();
    for (int sound : sounds.Values(MapPlayEvent::kSound)) heard.emplace_back(n, sound);
    sounds.Clear();
  }
  // The first walk starts the sleep; the change comes after 60 frames
  // asleep, and its frames are counted from the next one on.
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{61 + 26, 220}, {kRestsFrom, 222}}));
}

// With only the left side animated the left unit keeps its status colours:
// the right side, which has no animation, starts none.
TEST_F(BattleSceneTest, AnUnanimatedSideStartsNoStatusColours) {
  gBattleAnimSetup.state.distanceMode = kDistanceOneAnimated;
  gBattleAnimSetup.sideAnimated[1] = 0;
  StartScene();
  for (int n = 0; n < 60 && std::string(EkrBattleStateName()) != "EkrBattleStartRounds"; ++n) Frame();
  ASSERT_NE(gBattleAnimSlots[0], nullptr);
  EXPECT_EQ(gBattleAnimSlots[2], nullptr);
  ASSERT_NE(gStatusEfxProcs[0], nullptr);
  EXPECT_EQ(gStatusEfxProcs[0]->anim, gBattleAnimSlots[0]);
  EXPECT_EQ(gStatusEfxProcs[1], nullptr);
}

}  // namespace
