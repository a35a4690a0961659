// The side sequences: the special and dragon sequences run by the battle
// scene's state machine, the dragon's body and attack camera, its
// self-thunder and its defeat, and the palette brightening of the bosses.
#include "battleanim/side_sequences.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/battle_anim_modes.h"
#include "data/quake_offset_tables.h"
#include "data/rom_table_finder.h"
#include "data/side_sequence_tables.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "events/event_quotes.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/battle/animated_sides.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/frame_stepper.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/side_sequence_rom.h"

namespace {

uint16_t SideSequencesRgb(int r, int g, int b) { return static_cast<uint16_t>(r | (g << 5) | (b << 10)); }

TEST(BrightenPalette16, AddsTheStepToEachChannelClampedAndKeepsTransparentBlack) {
  uint16_t source[16] = {};
  source[1] = SideSequencesRgb(10, 20, 30);
  source[2] = SideSequencesRgb(1, 0, 31);
  source[15] = SideSequencesRgb(31, 31, 31);
  struct Case {
    int step;
    uint16_t first, second, last;
  } cases[] = {
      {4, SideSequencesRgb(14, 24, 31), SideSequencesRgb(5, 4, 31), SideSequencesRgb(31, 31, 31)},
      {-4, SideSequencesRgb(6, 16, 26), SideSequencesRgb(0, 0, 27), SideSequencesRgb(27, 27, 27)},
      {0, source[1], source[2], source[15]},
  };
  for (const Case& c : cases) {
    uint16_t out[16];
    for (uint16_t& v : out) v = 0xFFFF;
    BrightenPalette16(source, out, c.step);
    EXPECT_EQ(out[0], 0) << c.step;
    EXPECT_EQ(out[3], 0) << c.step;
    EXPECT_EQ(out[1], c.first) << c.step;
    EXPECT_EQ(out[2], c.second) << c.step;
    EXPECT_EQ(out[15], c.last) << c.step;
  }
}

constexpr int kSideSequencesDragonClass = 102;
constexpr int kSideSequencesSpecialClass = 101;
constexpr int kSideSequencesDragonItem = 168;
constexpr uint32_t kSideSequencesBodyMaps[3] = {0x08A381C0, 0x08A38A04, 0x08A385FC};
constexpr int kSideSequencesBodyColumn = 18;  // where the near distance places the picture

class SideSequencesTest : public ConsoleTest {
 public:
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
    gBattleScreenScrollX = 0;
    gDragonCameraX = gDragonCameraY = 0;
    SetDragonBackgroundOffset(0, 0);
    sides = AnimatedSides{};
    sides.Install(0, 0);
    for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
    for (uint16_t& hp : gBattleAnimSetup.roundHp) hp = kRoundNone;
    gBattleAnimSetup.initiatingSide = 1;
    for (int side = 0; side < kBattleSides; ++side)
      gBattleAnimSetup.gauge.currentHp[side] = gBattleAnimSetup.gauge.maxHp[side] = 20;
    rules = RulesRom{};
    const std::vector<uint16_t> metatiles(15 * 10, 0);
    rules.AddPlainChapter(0, 15, 10, metatiles);
    RomBuilder& rom = rules.Builder();
    rom.Put16(kBattleQuoteTable, 0xFFFF);
    // Body map n: 32 x 32 entries of n + 1 (compressed: the maps lie close).
    for (int n = 0; n < 3; ++n) {
      std::vector<uint8_t> map(2 * 32 * 32);
      for (size_t i = 0; i < map.size(); i += 2) map[i] = static_cast<uint8_t>(n + 1);
      rom.PutBytes(kSideSequencesBodyMaps[n], EncodeLz77(map));
    }
    rules.Install();
    LoadChapterTable();
    BuildDragonMotionTable(nullptr);
    ResetInterruptHandlers();
    Reg16(kRegDisplayStatus) = kStatusVBlankEnable;
    Reg16(kRegInterruptMasterEnable) = 1;
    InstallVBlankHandler(VBlankInterruptHandler);
  }

  void InstallMotionRows() {
    const std::vector<uint8_t> table = side_sequence_rom::MotionTable();
    BuildDragonMotionTable(table.data());
  }

  // The body map the sequence buffer shows at the picture's place; -1 none.
  int ShownBodyMap() const {
    const int entry = (gSequenceBgBuffer[kSideSequencesBodyColumn] ^ 0x400) - 0x6000;
    return entry >= 1 && entry <= 3 ? entry - 1 : -1;
  }

  AnimInstance* LeftAnim() const { return gBattleAnimSlots[0]; }

  // A dragon body for the left animation without the sequence around it.
  void StartBodyOnly(int weapon = 1) {
    gBattleAnimSetup.state.distanceMode = kDistanceNear;
    sides.units[0].weaponBefore = static_cast<uint16_t>(weapon);
    SetBattleAnimPositions();
    gSideEfxStates[0].kind = kSideEfxDragon;
    gSideEfxStates[0].anim = LeftAnim();
    ClearSequenceBgBuffer(0);
    StartDragonBodyAnime(LeftAnim());
  }

  void Walk(int frames = 1) {
    for (int n = 0; n < frames; ++n) ProcRunTree(gProcTreeRoots[3]);
  }

  FrameStepper stepper;
  RulesRom rules;
  AnimatedSides sides;
};

// The frames (main-loop frames after the scene's start) at which the left
// sequence's flags first showed, and what the scene did around them.
struct SideSequencesRun {
  int started = -1, intro = -1, endRequested = -1, endDone = -1, roundsStarted = -1;
  int sceneDone = 0;
  int animAtIntro = -1;
  uint16_t bg3AfterEnd = 0;
  int animatedAfterEnd = -1;
  uint16_t platformAtEnd = 0;  // BG bank 4's first colour, overwritten after the intro
};

constexpr uint16_t kSideSequencesPlatformColor = 0x0421;
constexpr uint16_t kSideSequencesOverwritten = 0x7FFF;

SideSequencesRun SideSequencesRunScene(uint16_t markDuringRounds, int cap = 2500) {
  SideSequencesRun run;
  gPaletteBuffer[4 * 16 + 1] = kSideSequencesPlatformColor;
  StartEkrBattle();
  for (int frame = 0; frame < cap && gEkrBattleProc; ++frame) {
    const std::string state = EkrBattleStateName();
    if (state == "EkrBattleAfterRounds") {
      if (markDuringRounds) SetSideEfxFlags(gBattleAnimSlots[0], markDuringRounds);
      gSideRoundsDone[0] = gSideRoundsDone[1] = 1;
    }
    if (state == "EkrBattleStartRounds" && run.roundsStarted < 0) run.roundsStarted = frame;
    RunMainLoopRoutine();
    const uint16_t flags = gSideEfxStates[0].flags;
    if (run.started < 0 && (flags & kSideEfxStarted)) run.started = frame;
    if (run.intro < 0 && (flags & kSideEfxIntroDone)) {
      run.intro = frame;
      run.animAtIntro = gBattleAnimSetup.animId[0];
      gPaletteBuffer[4 * 16 + 1] = kSideSequencesOverwritten;
    }
    if (run.endRequested < 0 && (flags & kSideEfxEndRequested)) run.endRequested = frame;
    if (run.endRequested >= 0 && frame == run.endRequested + 2) run.bg3AfterEnd = BgMapBuffer(3)[0];
    if (run.endDone < 0 && (flags & kSideEfxEndDone)) {
      run.endDone = frame;
      run.animatedAfterEnd = gBattleAnimSetup.sideAnimated[0];
      run.platformAtEnd = gPaletteBuffer[4 * 16 + 1];
    }
  }
  run.sceneDone = gBattleSceneDone;
  return run;
}

// Both sequences report started, intro done, and, once the scene asks for
// the end, end done; the rounds wait for the intro and the scene for the
// end. The far distance skips the special sequence's flight and its wait,
// and a special sequence whose unit died ends without its fade.
TEST_F(SideSequencesTest, SequencesReportTheirStepsToTheStateMachine) {
  struct Case {
    const char* name;
    int classId;
    int distance;
    uint16_t mark;  // set while the rounds run
    int weapon;
    int introAfterStart;  // frames from the started flag to the intro
    int endAfterRequest;  // frames from the end request to the end
    int anim;             // the side's animation at the intro
    uint16_t bg3;         // BG3's first entry two frames into the end
    int animated;         // the side's animated flag at the end
    uint16_t platform;    // BG bank 4 at the end: what the special sequence saved, or left alone
  };
  // The special sequence: a frame's wait, 9 frames darkening, 49 of flight
  // and its end, 46 with the final picture, then the report; its end: the
  // request seen, 9 frames of fade (1 for a dead unit), 9 bringing the map
  // back. The dragon: the wait, 9 frames darkening, 121 rising; its end:
  // the request, 9 frames of the body going black, 9 bringing the map back.
  // Two frames into the end BG3 shows the special sequence's last picture
  // (empty maps: mirrored entry 0 in bank 6), nothing where the far
  // distance placed it out of the camera's view, the blank fill of a dead
  // unit, or the dragon's body (map 0's entries 1).
  const Case cases[] = {
      {"special", kSideSequencesSpecialClass, kDistanceNear, 0, 1, 106, 19, 192, 0x6400, 0,
       kSideSequencesPlatformColor},
      {"special far", kSideSequencesSpecialClass, kDistanceFar, 0, 1, 11, 19, 192, 0, 0,
       kSideSequencesOverwritten},
      {"special died", kSideSequencesSpecialClass, kDistanceNear, kSideEfxDiedInSpecial, 1, 106, 11, 192,
       0x6000, 1, kSideSequencesOverwritten},
      {"dragon", kSideSequencesDragonClass, kDistanceNear, 0, 1, 131, 19, 193, 0x6401, 0, 0},
      {"dragon with item 168", kSideSequencesDragonClass, kDistanceNear, 0, kSideSequencesDragonItem, 131, 19,
       194, 0x6401, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    sides.classes[0].number = static_cast<uint8_t>(c.classId);
    sides.units[0].weaponBefore = static_cast<uint16_t>(c.weapon);
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distance);
    const SideSequencesRun run = SideSequencesRunScene(c.mark);
    ASSERT_GE(run.started, 0);
    EXPECT_EQ(run.intro - run.started, c.introAfterStart);
    EXPECT_GT(run.roundsStarted, run.intro) << "the rounds wait for the intro";
    EXPECT_EQ(run.endDone - run.endRequested, c.endAfterRequest);
    EXPECT_EQ(run.animAtIntro, c.anim);
    EXPECT_EQ(run.bg3AfterEnd, c.bg3);
    EXPECT_EQ(run.animatedAfterEnd, c.animated);
    if (c.classId == kSideSequencesSpecialClass) {
      EXPECT_EQ(run.platformAtEnd, c.platform);
    }
    EXPECT_EQ(run.sceneDone, 1);
    EXPECT_EQ(gBattleAnimSetup.state.effectIndex[0], c.classId == kSideSequencesDragonClass ? 64 : 21);
  }
}

// The body takes table F for a dodge and A for a standby; F's first marker
// waits for the dragon's own handshake bit and starts the dodge camera, its
// second for the opponent's bit and idle bars, and then sends the camera
// back.
TEST_F(SideSequencesTest, TheBodyFollowsTheModesAndItsMarkersWait) {
  StartBodyOnly();
  AnimInstance* dragon = LeftAnim();
  AnimInstance* opponent = gBattleAnimSlots[2];
  ASSERT_NE(dragon, nullptr);
  ASSERT_NE(opponent, nullptr);
  SetAnimMode(dragon, kAnimModeStandbyNear);
  Walk();
  EXPECT_EQ(DragonBodyFrameTable(), kDragonBodyFramesA);
  EXPECT_EQ(ShownBodyMap(), 0);

  SetAnimMode(dragon, kAnimModeDodgeNear);
  Walk(8);
  EXPECT_EQ(DragonBodyFrameTable(), kDragonBodyFramesF);
  EXPECT_EQ(ProcFindByScript(kDragonCameraDodgeScript), nullptr) << "waits for the dragon's bit 3";
  dragon->roundState |= 8;
  Walk();
  ASSERT_NE(ProcFindByScript(kDragonCameraDodgeScript), nullptr);
  Walk(10);
  EXPECT_EQ(gDragonCameraX, -20);
  EXPECT_EQ(gDragonCameraY, -10);
  gEfxFlags.efxHpBarBusy = 1;
  opponent->roundState |= 8;
  Walk(10);
  EXPECT_NE(ProcFindByScript(kDragonCameraDodgeScript), nullptr) << "the camera holds while the bars run";
  EXPECT_EQ(gDragonCameraX, -20);
  gEfxFlags.efxHpBarBusy = 0;
  Walk(8);
  EXPECT_EQ(ProcFindByScript(kDragonCameraDodgeScript), nullptr);
  EXPECT_EQ(gDragonCameraX, 0);
  EXPECT_EQ(gDragonCameraY, 0);
}

// An attack: the follower waits while the animation is held by an effect
// (0x20 without 0x40), then picks the attack's table; without item 168 it
// moves the camera, and the critical modes bring the thunder.
TEST_F(SideSequencesTest, AnAttackPicksItsTableCameraAndThunder) {
  struct Case {
    int mode;
    int weapon;
    const EfxFrame* table;
    const ProcCommand* camera;  // null: none
    bool thunder;
  };
  const Case cases[] = {
      {kAnimModeAttackNear, 1, kDragonBodyFramesD, kDragonCameraShortScript, false},
      {kAnimModeAttackFar, 1, kDragonBodyFramesD, kDragonCameraShortScript, false},
      {kAnimModeAttackNoHit, 1, kDragonBodyFramesD, kDragonCameraShortScript, false},
      {kAnimModeCriticalNear, 1, kDragonBodyFramesE, kDragonCameraLongScript, true},
      {kAnimModeCriticalFar, 1, kDragonBodyFramesE, kDragonCameraLongScript, true},
      {kAnimModeAttackNear, kSideSequencesDragonItem, kDragonBodyFramesB, nullptr, false},
      {kAnimModeAttackNoHit, kSideSequencesDragonItem, kDragonBodyFramesB, nullptr, false},
      {kAnimModeCriticalNear, kSideSequencesDragonItem, kDragonBodyFramesC, nullptr, true},
      {kAnimModeCriticalFar, kSideSequencesDragonItem, kDragonBodyFramesC, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " weapon " << c.weapon);
    SetUp();
    StartBodyOnly(c.weapon);
    AnimInstance* dragon = LeftAnim();
    ASSERT_NE(dragon, nullptr);
    SetAnimMode(dragon, c.mode);
    dragon->roundState = 0x20;
    Walk(5);
    EXPECT_EQ(DragonBodyFrameTable(), kDragonBodyFramesA) << "held: the follower waits";
    dragon->roundState = 0x60;
    Walk(2);
    EXPECT_EQ(DragonBodyFrameTable(), c.table);
    for (const ProcCommand* camera : {kDragonCameraShortScript, kDragonCameraLongScript})
      EXPECT_EQ(ProcFindByScript(camera) != nullptr, camera == c.camera);
    EXPECT_EQ(ProcFindByScript(kSelfThunderScript) != nullptr, c.thunder);
  }
}

// Table D's marker holds the attack's last body frame until the bars are
// idle; then the body goes back to map 0.
TEST_F(SideSequencesTest, TheAttacksMarkerWaitsForIdleBars) {
  StartBodyOnly();
  AnimInstance* dragon = LeftAnim();
  ASSERT_NE(dragon, nullptr);
  SetAnimMode(dragon, kAnimModeAttackNear);
  gEfxFlags.efxHpBarBusy = 1;
  Walk(200);
  EXPECT_EQ(ShownBodyMap(), 1);
  gEfxFlags.efxHpBarBusy = 0;
  Walk(60);
  EXPECT_EQ(ShownBodyMap(), 0);
}

// Frames (from the defeat's start) at which its parts showed.
struct SideSequencesDefeat {
  std::vector<int> whites;  // each "ekrWhiteINOUT" that appeared
  std::vector<int> quakes;  // each new pure quake
  std::vector<const QuakeOffset*> quakeTables;
  int shudder = -1, face = -1, faceGone = -1, end = -1;
  uint16_t bg3AtBody = 0, bg3AtFace = 0, bg3AtRest = 0;
  bool hiddenAtBody = false;
  int blackPixels = 0;  // dissolve tile halfwords all colour 1
};

// A live proc whose script is named `name` (a proc's name field may be
// left from an earlier proc of its slot, so the script is asked).
Proc* SideSequencesLiveByName(const char* name) {
  for (Proc& proc : gProcPool) {
    if (!ProcIsLive(&proc) || proc.scriptStart[0].opcode != PROC_NAME) continue;
    if (std::string(proc.scriptStart[0].pointer.name) == name) return &proc;
  }
  return nullptr;
}

// The quake table of the live pure quake (its user area starts with it).
const QuakeOffset* SideSequencesQuakeTable() {
  Proc* proc = SideSequencesLiveByName("efxQuakePure");
  return proc ? *reinterpret_cast<const QuakeOffset* const*>(proc->userArea) : nullptr;
}

// `afterFrame` (may be null) runs after each frame of the defeat with its
// frame number.
SideSequencesDefeat SideSequencesRunDefeat(const std::function<void(int)>& afterFrame = nullptr) {
  SideSequencesDefeat d;
  StartEkrBattle();
  int start = -1;
  bool white = false;
  const QuakeOffset* quake = nullptr;
  for (int frame = 0; frame < 3000 && gEkrBattleProc && d.end < 0; ++frame) {
    if (std::string(EkrBattleStateName()) == "EkrBattleAfterRounds") {
      SetSideEfxFlags(gBattleAnimSlots[0], kSideEfxDiedInDragon);
      gSideRoundsDone[0] = gSideRoundsDone[1] = 1;
    }
    RunMainLoopRoutine();
    const bool tunk = ProcFindByScript(kDragonTunkScript) != nullptr;
    if (start < 0 && !tunk) continue;
    if (start < 0) start = frame;
    const int t = frame - start;
    const bool whiteNow = SideSequencesLiveByName("ekrWhiteINOUT") != nullptr;
    if (whiteNow && !white) d.whites.push_back(t);
    white = whiteNow;
    const QuakeOffset* quakeNow = SideSequencesQuakeTable();
    if (quakeNow && quakeNow != quake) {
      d.quakes.push_back(t);
      d.quakeTables.push_back(quakeNow);
    }
    quake = quakeNow;
    if (d.shudder < 0 && ProcFindByScript(kDragonShudderScript)) d.shudder = t;
    const bool face = SideSequencesLiveByName("ekrDragonTunkFace") != nullptr;
    if (d.face < 0 && face) d.face = t;
    if (d.face >= 0 && d.faceGone < 0 && !face) d.faceGone = t;
    if (t == 55) {
      d.bg3AtBody = BgMapBuffer(3)[0];
      d.hiddenAtBody = gBattleAnimSlots[0]->state & kAnimStateHidden;
    }
    if (t == 100 + 235) d.bg3AtFace = BgMapBuffer(3)[0];
    if (t == 100 + 400) d.bg3AtRest = BgMapBuffer(3)[0];
    if (afterFrame) afterFrame(t);
    if (!tunk) d.end = t;
  }
  const uint16_t* tiles = ConsoleAddress<uint16_t>(0x06002000);
  for (int i = 0; i < 16 * 6 * 16; ++i) d.blackPixels += tiles[i] == 0x1111;
  return d;
}

// A dragon that dies plays its defeat: three white flashes, the body drawn
// again at its place, the shudder at frame 100; then the second routine
// counts from the next frame: quakes 12, 13, 14 at 2, 120, 180, the face
// from 230 to 395, the long white at 240, the picture cleared at 395 and
// the end at 515 (seen by the sequence a frame later). The dissolve covers
// 16 x 6 tiles with colour 1 in the ROM's pixel orders.
// The body going black at the sequence's end darkens the dragon animation's
// own colours, whatever a flash left in its sprite bank when it starts.
TEST_F(SideSequencesTest, TheBodyGoesBlackFromTheDragonsOwnColours) {
  StartBodyOnly();
  static uint16_t dragonColours[16];
  for (int n = 0; n < 16; ++n) dragonColours[n] = SideSequencesRgb(2 * n, 31 - n, 16);
  const uint16_t* kept = gBattleAnimCurrentPalette[0];
  gBattleAnimCurrentPalette[0] = dragonColours;
  uint16_t* bank7 = gPaletteBuffer + (16 + 7) * 16;
  for (int n = 0; n < 16; ++n) bank7[n] = SideSequencesRgb(31, 31, 31);  // a white flash's
  Proc* part = ProcSpawn(kDragonBodyBlackScript, 3);
  ASSERT_NE(part, nullptr);
  std::memset(ProcUserArea<uint8_t>(part), 0, 64);
  *ProcUserArea<AnimInstance*>(part) = LeftAnim();
  Walk();
  for (int n = 1; n < 16; ++n) EXPECT_EQ(bank7[n], dragonColours[n]) << "colour " << n << " at level 0";
  Walk(8);
  for (int n = 1; n < 16; ++n) EXPECT_EQ(bank7[n], 0) << "colour " << n << " fully dark";
  gBattleAnimCurrentPalette[0] = kept;
}

TEST_F(SideSequencesTest, TheDefeatPlaysItsTimeline) {
  sides.classes[0].number = kSideSequencesDragonClass;
  InstallMotionRows();
  const SideSequencesDefeat d = SideSequencesRunDefeat();
  constexpr int kMain = 101;
  EXPECT_EQ(d.whites, (std::vector<int>{0, 35, 50, kMain + 240}));
  EXPECT_EQ(d.shudder, 100);
  EXPECT_EQ(d.quakes, (std::vector<int>{kMain + 2, kMain + 120, kMain + 180}));
  EXPECT_EQ(d.quakeTables, (std::vector<const QuakeOffset*>{kQuakePresets[12].table, kQuakePresets[13].table,
                                                            kQuakePresets[14].table}));
  EXPECT_EQ(d.face, kMain + 230);
  EXPECT_EQ(d.faceGone, kMain + 395);
  EXPECT_EQ(d.end, kMain + 515 + 1);
  EXPECT_TRUE(d.hiddenAtBody);
  EXPECT_EQ(d.bg3AtBody, 0x6401) << "body map 0, mirrored in bank 6";
  EXPECT_EQ(d.bg3AtFace, 0x6403) << "body map 2";
  EXPECT_EQ(d.bg3AtRest, 0x601F);
  EXPECT_EQ(d.blackPixels, 16 * 6 * 16);
}

// While the defeat shakes, BG3 shows the sequence buffer where the quake
// puts it to the pixel (the offset the quake published in the frame
// before, as the defeat follows it before the quake steps): the copy's
// first column and row are the whole tiles of the offset rounded down, as
// its fine scroll (offset & 7) is, also for the quakes' negative offsets.
TEST_F(SideSequencesTest, TheDefeatsBackgroundFollowsTheQuakeToThePixel) {
  sides.classes[0].number = kSideSequencesDragonClass;
  InstallMotionRows();
  constexpr int kMain = 101;
  int checked = 0, negative = 0;
  int qx = 0, qy = 0;
  SideSequencesRunDefeat([&](int t) {
    // Tiles that name their place, once the body is drawn and before the
    // face's body map replaces it.
    if (t == kMain) {
      for (int i = 0; i < kSequenceBgColumns * kSequenceBgRows; ++i)
        gSequenceBgBuffer[i] = static_cast<uint16_t>(i);
    }
    if (t > kMain + 2 && t < kMain + 230) {
      negative += qx < 0 || qy < 0;
      ++checked;
      // Map entry (1, 1) shows the buffer tile under screen pixel (8, 8).
      const uint16_t shown = BgMapBuffer(3)[32 + 1];
      const int column = shown % kSequenceBgColumns - 1, row = shown / kSequenceBgColumns - 1;
      EXPECT_EQ(column * 8 + GetBgScrollWord(3), qx) << t;
      EXPECT_EQ(row * 8 + GetBgScrollY(3), qy) << t;
    }
    qx = gEfxFlags.efxQuakeOffsetX;
    qy = gEfxFlags.efxQuakeOffsetY;
  });
  EXPECT_GT(checked, 200);
  EXPECT_GT(negative, 50) << "the quakes shake both ways";
}

// Without the ROM's pixel orders the dissolve keeps its timing, writes no
// pixel and says so once.
TEST_F(SideSequencesTest, TheDissolveWithoutPixelOrdersWritesNothing) {
  sides.classes[0].number = kSideSequencesDragonClass;
  testing::internal::CaptureStderr();
  const SideSequencesDefeat d = SideSequencesRunDefeat();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(d.end, 101 + 515 + 1);
  EXPECT_EQ(d.blackPixels, 0);
  size_t lines = 0;
  for (size_t at = log.find("dragon dissolve"); at != std::string::npos;
       at = log.find("dragon dissolve", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
}

// A motion row with no pairs gives (0, 0) without a division; indices wrap
// either way; offsets, quakes and scrolls at their extremes stay inside
// the sequence buffer and the maps.
TEST_F(SideSequencesTest, MotionRowsAndScrollsAtTheirExtremes) {
  int x = 7, y = 7;
  GetDragonMotionOffset(&x, &y, 12, 2);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  GetDragonMotionOffset(&x, &y, 12, 8);
  EXPECT_EQ(x, 0);
  GetDragonMotionOffset(&x, &y, -1, 0);
  EXPECT_EQ(x, 0) << "pair 4 of row 0";
  GetDragonMotionOffset(&x, &y, 41, 1);
  EXPECT_EQ(y, 2) << "pair 1 of row 1";
  InstallMotionRows();
  GetDragonMotionOffset(&x, &y, 64 + 63, 3);
  EXPECT_EQ(x, 0) << "row 3 runs backwards: pixel 0 last";
  EXPECT_EQ(y, 0);

  StartBodyOnly();
  for (const int v : {INT16_MIN, INT16_MAX, -1, 0}) {
    SCOPED_TRACE(v);
    SetDragonBackgroundOffset(v, v);
    gEfxFlags.efxQuakeOffsetX = gEfxFlags.efxQuakeOffsetY = static_cast<int16_t>(v);
    gBattleScreenScrollX = v;
    ScrollSequenceBackground(v, v);
    PlaceSequenceBackground(v, v);
    StartSpecialSequenceBg(v, v, 1);
    ShakeDragonScene(v, v);
    PlaceDragonSceneAnims();
    Walk();
  }
}

const RomTableRow& SideSequencesThunderRow() {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == "self-thunder frames") return kRomTableRows[n];
  }
  return kRomTableRows[0];
}

// "efxSelfThunder": sound 894, then sixteen frames of four on BG1, each its
// own maps (far ones away from the near distance), mirrored for a dragon on
// the right; the background layer, started in the effect's second frame,
// ends after 64 frames and one more, the effect after 70.
TEST_F(SideSequencesTest, SelfThunderStepsThroughItsSixteenFrames) {
  struct Case {
    int distance;
    bool right;
  };
  for (const Case& c :
       {Case{kDistanceNear, false}, Case{kDistanceMiddle, false}, Case{kDistanceNear, true}}) {
    SCOPED_TRACE(testing::Message() << c.distance << (c.right ? " right" : " left"));
    SetUp();
    side_sequence_rom::PutSelfThunderTable(rules.Builder(), 0x08200000, 0x08210000);
    rules.Install();
    const RomTableResult found = FindRomTable(SideSequencesThunderRow());
    ASSERT_EQ(found.matches, 1);
    BuildSelfThunderBgTable(ConsoleAddress<const uint8_t>(found.address));
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distance);
    SetBattleAnimPositions();
    AnimInstance* dragon = gBattleAnimSlots[c.right ? 2 : 0];
    ASSERT_NE(dragon, nullptr);
    StartSelfThunder(dragon);
    std::vector<int> shown;
    int bgEnd = -1, end = -1;
    for (int frame = 1; frame <= 80; ++frame) {
      Walk();
      const uint16_t entry = BgMapBuffer(1)[0];
      if ((frame - 1) % 4 == 1 && frame < 66) shown.push_back((entry & 0x3FF) - kEfxBgTileBase);
      if (frame >= 2 && frame < 66) {
        EXPECT_EQ((entry & 0x400) != 0, c.right) << frame;
      }
      if (bgEnd < 0 && !ProcFindByScript(kSelfThunderBgScript)) bgEnd = frame;
      if (end < 0 && !ProcFindByScript(kSelfThunderScript)) end = frame;
    }
    std::vector<int> want;
    for (int i = 0; i < 16; ++i)
      want.push_back(
          (c.distance ? side_sequence_rom::kSelfThunderFarEntry : side_sequence_rom::kSelfThunderNearEntry) +
          i);
    EXPECT_EQ(shown, want);
    // A routine that stops ends its proc in the next walk.
    EXPECT_EQ(bgEnd, 2 + 64 + 1);
    EXPECT_EQ(end, 1 + 70);
  }
}

// The short attack move: 8 frames still, the camera eased to (-56, 16) over
// 30 frames while the scene shakes by motion row 1 from the 18th, a cut to
// (8, -8), a hold that lasts while the bars run, then back to (0, 0), the
// dragon's animations home again.
TEST_F(SideSequencesTest, TheShortAttackMoveWaitsForTheBarsAndComesHome) {
  StartBodyOnly();
  AnimInstance* dragon = LeftAnim();
  ASSERT_NE(dragon, nullptr);
  gEfxFlags.efxHpBarBusy = 1;
  SetAnimMode(dragon, kAnimModeAttackNear);
  std::vector<int> xs, ys, shakes;
  for (int n = 0; n < 400 && (xs.empty() || ProcFindByScript(kDragonCameraShortScript)); ++n) {
    if (xs.size() == 150) gEfxFlags.efxHpBarBusy = 0;
    Walk();
    if (!ProcFindByScript(kDragonCameraShortScript) && xs.empty()) continue;
    xs.push_back(gDragonCameraX);
    ys.push_back(gDragonCameraY);
    shakes.push_back(gDragonBodyY);
  }
  ASSERT_GT(xs.size(), 150u);
  // Entry 0 is the frame the follower started the move; its steps follow.
  EXPECT_EQ(xs[1 + 7], 0);
  EXPECT_EQ(xs[1 + 8 + 30], -56);
  EXPECT_EQ(ys[1 + 8 + 30], 16);
  EXPECT_EQ(shakes[1 + 8 + 17], 0);
  EXPECT_NE(shakes[1 + 8 + 18], 0) << "row 1 starts (0, 2)";
  EXPECT_EQ(shakes[1 + 8 + 50], 0) << "the shake ends with its part";
  EXPECT_EQ(xs[1 + 8 + 51 + 10], 8);
  EXPECT_EQ(ys[1 + 8 + 51 + 10], -8);
  EXPECT_EQ(xs[149], 8) << "held while the bars run";
  // After the bars: the rest of the wait, 30, 21 easing home, 22 still.
  EXPECT_EQ(xs.size(), 150u + 1 + 30 + 21 + 22 + 1);
  EXPECT_EQ(xs.back(), 0);
  EXPECT_EQ(ys.back(), 0);
  EXPECT_EQ(dragon->x, kBattleAnimPositions[0].leftX - kBattleAnimPositions[0].leftShift);
  EXPECT_EQ(dragon->y, kBattleAnimBaseY);
}

}  // namespace
