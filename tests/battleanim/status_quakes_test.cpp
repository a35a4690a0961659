// The screen quakes, the hit quake, the dragon quake, the far-attack pan and
// the wide battle background.
#include "battleanim/effects/status_quakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/arena_battle.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_windows.h"
#include "battleanim/effects/quake_follower.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/battle_anim_modes.h"
#include "data/battle_platform_table.h"
#include "data/quake_offset_tables.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "tests/harness/battle/effect_slots.h"
#include "tests/harness/battle_platform_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace status_quakes_test {

// Counts the entries before the first one whose x is kQuakeOffsetEndX. The y of that end entry is
// not looked at, and a table without one would be read past its end.
int QuakesTestTableLength(const QuakeOffset* table) {
  int n = 0;
  while (table[n].x != kQuakeOffsetEndX) ++n;
  return n;
}

// Where a side's unit rests in the distance mode in force at the call, so SetMode has to come
// first. The left side's rest position also takes off the mode's leftShift.
int QuakesTestHomeX(int side) {
  const BattleAnimPosition& at = kBattleAnimPositions[BattleAnimDistanceMode()];
  return side ? at.rightX : at.leftX - at.leftShift;
}

// The cast makes the scroll word signed: 0xFFFF reads as -1, so offsets to either side of 0 can be
// compared as plain ints.
int16_t QuakesTestScroll(int bg) { return static_cast<int16_t>(GetBgScrollWord(bg)); }

// Looks through the whole pool and compares names as text, passing over processes that have none.
// It tells whether at least one such process lives, not how many.
bool QuakesTestLive(const char* name) {
  for (const Proc& proc : gProcPool)
    if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == name) return true;
  return false;
}

// Holds the state that quakes, pans and status effects share: the process trees, the battle setup,
// the animation slots, the flags and the scrolls. Tests with a table of cases call SetUp again for
// each case that must start from rest, since an earlier quake leaves units, flags and scrolls
// moved.
class StatusQuakesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    EffectSlots::Install();
    gEfxFlags = {};
    ClearSideEfxStates();
    gBattleScreenScrollX = 0;
    gBattleCameraSide = 0;
    for (int bg = 0; bg < 4; ++bg) SetBgScroll(bg, 0, 0);
  }
  // Steps tree 3 alone, where the quakes, pans and status effects run. The white fade runs in tree
  // 0 and needs its own ProcRunTree call.
  static void Frame() { ProcRunTree(gProcTreeRoots[3]); }
  static void SetMode(int mode) { gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(mode); }
  // Puts the special kind of sequence on the left side, or takes it off. Kind and anim change
  // together, so no kind is left without its unit.
  static void SetSequence(bool on) {
    gSideEfxStates[0].kind = on ? kSideEfxSpecial : 0;
    gSideEfxStates[0].anim = on ? EffectSlots::LeftMain() : nullptr;
  }
};

// Lengths leave out the end entry. The three lookups checked below number the tables differently,
// so the same index can mean another table in each of them.
TEST_F(StatusQuakesTest, TablesHaveTheirLengthsAndThePresetsPickThem) {
  struct Case {
    const QuakeOffset* table;
    int frames;
  };
  const Case cases[] = {
      {kQuakeTableQ0, 8},   {kQuakeTableQ1, 18}, {kQuakeTableQ2, 18}, {kQuakeTableQ3, 18},
      {kQuakeTableQ4, 18},  {kQuakeTableQ5, 26}, {kQuakeTableQ6, 44}, {kQuakeTableQ7, 4},
      {kQuakeTableQ8, 8},   {kQuakeTableQ9, 4},  {kQuakeTableQ10, 4}, {kQuakeTableQ11, 4},
      {kQuakeTableQ12, 45}, {kQuakeTableQ13, 4}, {kQuakeTableQ14, 4}, {kQuakeTableQ15, 4},
      {kQuakeTableQ16, 96}, {kQuakeTableH4, 37}, {kQuakeTableH5, 76},
  };
  for (const Case& c : cases) EXPECT_EQ(QuakesTestTableLength(c.table), c.frames);
  // Spot values: Q6 goes on from Q5's 22nd entry; Q16's last group is +-1.
  EXPECT_EQ(kQuakeTableQ6[21].x, kQuakeTableQ5[21].x);
  EXPECT_EQ(kQuakeTableQ6[22].x, 6);
  EXPECT_EQ(kQuakeTableQ16[95].y, -1);
  EXPECT_EQ(kQuakeTableH5[75].x, -2);

  // The presets skip Q6, so from 6 on the preset number is one less than the table's: preset 6 is
  // Q7 and preset 15 is Q16. The list has 16 rows, and kQuakePresetCount may not exceed that.
  const QuakeOffset* pure[] = {kQuakeTableQ0,  kQuakeTableQ1,  kQuakeTableQ2,  kQuakeTableQ3,
                               kQuakeTableQ4,  kQuakeTableQ5,  kQuakeTableQ7,  kQuakeTableQ8,
                               kQuakeTableQ9,  kQuakeTableQ10, kQuakeTableQ11, kQuakeTableQ12,
                               kQuakeTableQ13, kQuakeTableQ14, kQuakeTableQ15, kQuakeTableQ16};
  for (int n = 0; n < kQuakePresetCount; ++n) EXPECT_EQ(kQuakePresets[n].table, pure[n]) << n;
  // Here index 6 does give Q6, and index 7, one past the last table of its own, falls back to Q0.
  const QuakeOffset* efx[] = {kQuakeTableQ0, kQuakeTableQ1, kQuakeTableQ2, kQuakeTableQ3,
                              kQuakeTableQ4, kQuakeTableQ5, kQuakeTableQ6, kQuakeTableQ0};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(EfxQuakeTable(n), efx[n]) << n;
  // A blow's quake shares Q0 to Q3 but has H4 and H5 of its own at 4 and 5. Index 5 therefore
  // lasts 76 entries here, against 26 for the ordinary quake.
  const QuakeOffset* hit[] = {kQuakeTableQ0, kQuakeTableQ1, kQuakeTableQ2, kQuakeTableQ3,
                              kQuakeTableH4, kQuakeTableH5, kQuakeTableQ0};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(EfxHitQuakeTable(n), hit[n]) << n;
}

// End mode 0 starts the table again (its first entry shows at the restart
// and in the next frame), 1 holds (0, 0), any other keeps the
// last entry published; the pure quake lives until its owner ends it.
TEST_F(StatusQuakesTest, PureQuakeEndModes) {
  struct Case {
    int endMode;
    int x, y;  // published after 10 frames of Q0 (8 entries)
  };
  // Q0 begins and ends with (0, -1), so starting over and keeping the last entry publish the same
  // pair in frame 10. Holding at rest gives (0, 0).
  for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 0}, Case{2, 0, -1}}) {
    SCOPED_TRACE(c.endMode);
    ProcSystemInit();
    Proc* quake = StartQuake(0, c.endMode);
    // Eight frames show Q0's eight entries, and the ninth is the first in which the end mode
    // decides what is published.
    for (int frame = 0; frame < 9; ++frame) Frame();
    if (c.endMode == 0) {
      EXPECT_EQ(gEfxFlags.efxQuakeOffsetY, -1) << "the first entry again";
    }
    Frame();
    EXPECT_EQ(gEfxFlags.efxQuakeOffsetX, c.x);
    EXPECT_EQ(gEfxFlags.efxQuakeOffsetY, c.y);
    // Running out of entries does not end the process in these three modes, so whoever starts a
    // pure quake has to end it.
    EXPECT_TRUE(ProcIsLive(quake));
  }
}

// Two separate guards: efxQuakeBlocked, which a pan holds, makes StartEfxQuake return null, and a
// running hit quake makes a second StartEfxHitQuake do nothing.
TEST_F(StatusQuakesTest, QuakeIsRefusedDuringAPanAndHitQuakesDoNotStack) {
  gEfxFlags.efxQuakeBlocked = 1;
  EXPECT_EQ(StartEfxQuake(5), nullptr);
  EXPECT_FALSE(QuakesTestLive("efxQuake"));
  gEfxFlags.efxQuakeBlocked = 0;
  EXPECT_NE(StartEfxQuake(5), nullptr);

  // Drops the quake that was just accepted, so that the hit quakes start with an empty pool.
  ProcSystemInit();
  // The struck unit comes first, the striker second, then the index into the hit quake tables.
  StartEfxHitQuake(EffectSlots::RightMain(), EffectSlots::LeftMain(), 3);
  Frame();
  // Asks for table 5 with its 76 entries while table 3 is running. The 20 frames counted below
  // show that the first quake went on and was neither replaced nor lengthened.
  StartEfxHitQuake(EffectSlots::RightMain(), EffectSlots::LeftMain(), 5);
  int quakes = 0;
  for (const Proc& proc : gProcPool)
    quakes += ProcIsLive(&proc) && proc.name && std::string(proc.name) == "efxHitQuake";
  EXPECT_EQ(quakes, 1) << "two quick hits, one quake";
  // Starts at 1 because one frame already ran between the two blows.
  int frames = 1;
  while (QuakesTestLive("efxHitQuake") && frames < 100) Frame(), ++frames;
  EXPECT_EQ(frames, 20) << "18 entries, the rest frame, then the end";
  // The flag has to be down again when the quake ends, or the next blow would be turned away as if
  // the first were still shaking.
  EXPECT_EQ(gEfxFlags.efxHitQuakeActive, 0u);
  EXPECT_EQ(gEfxFlags.efxQuakeOffsetX, 0);
  StartEfxHitQuake(EffectSlots::RightMain(), EffectSlots::LeftMain(), 3);
  EXPECT_TRUE(QuakesTestLive("efxHitQuake")) << "the next blow quakes again";
}

// What the first frame of a quake moves, by kind, distance mode, the struck
// side and whether a side sequence runs. Q5 and H5 both start at (+a, +a).
TEST_F(StatusQuakesTest, FollowerMovesByKindDistanceAndSequence) {
  // The fields left and right say whether that side's unit moves in the first frame. The field
  // struckSide means nothing for an ordinary quake, which has no struck unit.
  struct Case {
    bool hit;
    int struckSide;
    int mode;
    bool sequence;
    bool left, right;
  };
  // Builds the expectations by rule. An ordinary quake moves both units near and just the left one
  // in modes 1 and 2. A hit moves both near and the struck one in modes 1 and 2. In modes 3 and 4
  // neither unit moves. A sequence changes directions, not who moves.
  std::vector<Case> cases;
  for (int mode = 0; mode < kBattleDistanceModes; ++mode) {
    for (bool sequence : {false, true}) {
      cases.push_back({false, 0, mode, sequence, mode <= 2, mode == 0});
      for (int struck : {0, 1})
        cases.push_back({true, struck, mode, sequence, mode == 0 || (mode <= 2 && struck == 0),
                         mode == 0 || (mode <= 2 && struck == 1)});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.hit ? "hit" : "quake") << " struck " << c.struckSide << " mode "
                                    << c.mode << " sequence " << c.sequence);
    SetUp();
    SetMode(c.mode);
    SetSequence(c.sequence);
    // Each side owns two slots, its main one first: 0 and 1 are the left's, 2 the right's main. So
    // 2 * side is the struck unit and 2 - 2 * side the other one.
    AnimInstance* struck = gBattleAnimSlots[2 * c.struckSide];
    if (c.hit) {
      StartEfxHitQuake(struck, gBattleAnimSlots[2 - 2 * c.struckSide], 5);
    } else {
      StartEfxQuake(5);
    }
    Frame();
    // The first entry's size: index 5 is H5 for a hit, starting at 10, and Q5 for a quake,
    // starting at 9.
    const int a = c.hit ? 10 : 9;
    EXPECT_EQ(gEfxFlags.efxQuakeOffsetX, a);
    EXPECT_EQ(QuakesTestScroll(2), a);
    // BG3 joins the shaking while a side sequence runs and otherwise stays at 0.
    EXPECT_EQ(QuakesTestScroll(3), c.sequence ? a : 0);
    EXPECT_EQ(QuakesTestScroll(0), c.hit ? a : 0) << "the windows shake with a blow only";
    // A moved unit is placed from its home position, not from where it stood. During a sequence
    // the left one goes against the offset, so with a = 9 it stands at home - 9 while the right
    // one stands at home + 9. An unmoved unit keeps the position the slots gave it.
    const int leftX = c.left ? QuakesTestHomeX(0) + (c.sequence ? -a : a) : EffectSlots::kLeftX;
    const int rightX = c.right ? QuakesTestHomeX(1) + a : EffectSlots::kRightX;
    EXPECT_EQ(EffectSlots::LeftMain()->x, leftX);
    // The left side's second slot has to move along with its main one, or the two would come
    // apart.
    EXPECT_EQ(gBattleAnimSlots[1]->x, leftX);
    EXPECT_EQ(EffectSlots::RightMain()->x, rightX);
    // A positive y offset lifts the unit, since it is taken off the base height.
    EXPECT_EQ(EffectSlots::LeftMain()->y, c.left ? kBattleAnimBaseY - a : EffectSlots::kY);
    // Long enough for the longest table used here, H5 with 76 entries, and the frames that put
    // things to rest.
    for (int frame = 0; frame < 100; ++frame) Frame();
    EXPECT_EQ(QuakesTestScroll(2), 0) << "in every mode, 3 and 4 too";
    EXPECT_EQ(QuakesTestScroll(3), 0);
    // The end writes the home positions for both sides, even for a unit that the quake did not
    // move, so a unit placed elsewhere before a quake does not return there.
    EXPECT_EQ(EffectSlots::LeftMain()->x, QuakesTestHomeX(0)) << "both sides rest at home";
    EXPECT_EQ(EffectSlots::RightMain()->x, QuakesTestHomeX(1));
    EXPECT_EQ(EffectSlots::RightMain()->y, kBattleAnimBaseY);
  }
}

// The dragon quake mirrors the left side always, moves BG3 always, fills the
// position record, and at its end puts everything back and ends its pure
// quake.
TEST_F(StatusQuakesTest, DragonQuakeFollowsThenRests) {
  // Near mode. The 30 is the number of frames the quake lasts, and position is memory of the
  // caller that the quake writes to until its end, so it must outlive the process.
  SetMode(0);
  int16_t position[2] = {};
  StartDragonQuake(position, 30, 5);
  bool moved = false;
  for (int frame = 0; frame < 30; ++frame) {
    Frame();
    // The right unit is not mirrored, so its distance from home gives the offset of this frame,
    // and the left unit, BG3 and the record are measured against it.
    const int qx = EffectSlots::RightMain()->x - QuakesTestHomeX(1);
    EXPECT_EQ(EffectSlots::LeftMain()->x, QuakesTestHomeX(0) - qx);
    EXPECT_EQ(QuakesTestScroll(3), qx);
    EXPECT_EQ(position[0], EffectSlots::LeftMain()->x);
    EXPECT_EQ(position[1], EffectSlots::LeftMain()->y);
    moved |= qx != 0;
  }
  // With an offset of 0 throughout, the comparisons in the loop would hold as well, so at least
  // one frame must really have moved.
  EXPECT_TRUE(moved);
  // Leaves a few frames for the end to run: both the follower and the pure quake it started must
  // be gone afterwards.
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_FALSE(QuakesTestLive("ekrDragonQuake"));
  EXPECT_FALSE(QuakesTestLive("efxQuakePure"));
  EXPECT_EQ(QuakesTestScroll(2), 0);
  EXPECT_EQ(QuakesTestScroll(3), 0);
  EXPECT_EQ(position[0], QuakesTestHomeX(0));
  EXPECT_EQ(position[1], kBattleAnimBaseY);
}

// From the left unit at far distance: -240 through -120 to 0 over 7 + 7
// frames, the camera then on the right; quakes refused meanwhile.
TEST_F(StatusQuakesTest, PanFromTheLeftAtFarDistance) {
  SetMode(2);
  // The -1 asks for the mode's own length, 14 frames when far. The starting scroll is set by the
  // call itself, before a frame has run.
  StartFarAttackPan(EffectSlots::LeftMain(), -1);
  EXPECT_EQ(gBattleScreenScrollX, -240);
  std::vector<int> scrolls;
  while (QuakesTestLive("efxFarAttack") && scrolls.size() < 40) {
    EXPECT_EQ(gEfxFlags.efxQuakeBlocked, 1u);
    // The pan itself holds the block, so a quake asked for in the middle of it gets null and
    // cannot fight over the units' positions.
    EXPECT_EQ(StartEfxQuake(1), nullptr);
    Frame();
    scrolls.push_back(gBattleScreenScrollX);
    // The units are moved against the scroll to stay with the background: at -240 the left one
    // stands 240 pixels right of home, and at 0 it is home.
    EXPECT_EQ(EffectSlots::LeftMain()->x, QuakesTestHomeX(0) - gBattleScreenScrollX);
    EXPECT_EQ(EffectSlots::RightMain()->x, QuakesTestHomeX(1) - gBattleScreenScrollX);
  }
  // Entry 0 is the first step, 1 to 8 go from -240 to -120, 9 to 15 from -120 to 0, and 16 is the
  // frame in which the process ends: 1 + 8 + 7 + 1 = 17.
  ASSERT_EQ(scrolls.size(), 17u) << "a first step, 8 + 7 steps, then the end";
  EXPECT_EQ(scrolls[0], -240);
  EXPECT_EQ(scrolls[1], -240);
  EXPECT_EQ(scrolls[8], -120);
  EXPECT_EQ(scrolls[15], 0);
  for (size_t i = 1; i < scrolls.size(); ++i) EXPECT_LE(scrolls[i - 1], scrolls[i]) << i;
  EXPECT_EQ(gBattleCameraSide, 1);
  EXPECT_EQ(gEfxFlags.efxQuakeBlocked, 0u);
}

// When the pan's process cannot be had, the scroll, the units, the camera side and the quake block
// must still end as after a full pan. Otherwise the view would stay on the wrong unit.
TEST_F(StatusQuakesTest, WithNoProcessFreeThePanCutsToItsEnd) {
  // The halt keeps each filler alive, so the pool stays full. The script's address is also the key
  // by which the fillers are ended below.
  static constexpr ProcCommand kQuakesFiller[] = {ProcCmdName("filler"), ProcCmdHalt(), ProcCmdEnd()};
  SetMode(2);
  gBattleCameraSide = 0;
  while (ProcFreeCount() > 0) ProcSpawn(kQuakesFiller, 3);
  StartFarAttackPan(EffectSlots::LeftMain(), -1);
  EXPECT_EQ(gBattleScreenScrollX, 0);
  EXPECT_EQ(EffectSlots::LeftMain()->x, QuakesTestHomeX(0));
  EXPECT_EQ(gBattleCameraSide, 1);
  EXPECT_EQ(gEfxFlags.efxQuakeBlocked, 0u);
  // Gives the processes back, so the pool is not left full.
  ProcTerminateAllByScript(kQuakesFiller);
}

TEST_F(StatusQuakesTest, PanByModeAndSide) {
  struct Case {
    int mode;
    int side;
    int frames;
    // Real scrolls here are 0 or below, so 1 is free to mark the modes without a pan.
    int start, end;  // scroll; 1: no pan
    int camera;
  };
  // A pan from the left runs from the negative scroll up to 0, and one from the right goes back
  // down. The distance is 32 pixels in mode 1 and 240 in mode 2. Modes 0, 3 and 4 have no pan.
  const Case cases[] = {
      {0, 0, -1, 1, 1, 0},   {3, 0, -1, 1, 1, 0},   {4, 1, -1, 1, 1, 0},
      {1, 0, -1, -32, 0, 1}, {1, 1, -1, 0, -32, 0}, {2, 1, 9, 0, -240, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " side " << c.side);
    SetUp();
    SetMode(c.mode);
    // Starts with the camera on the opposite side, so the expected side can only come from the
    // pan.
    gBattleCameraSide = 1 - c.camera;
    StartFarAttackPan(gBattleAnimSlots[2 * c.side], c.frames);
    if (c.start == 1) {
      EXPECT_FALSE(QuakesTestLive("efxFarAttack"));
      EXPECT_EQ(gEfxFlags.efxQuakeBlocked, 0u);
      continue;
    }
    EXPECT_EQ(gBattleScreenScrollX, c.start);
    int frames = 0;
    while (QuakesTestLive("efxFarAttack") && frames < 40) Frame(), ++frames;
    // With -1 the mode chooses 10 or 14 frames, otherwise the given number counts. The process
    // lives 3 frames longer: 13, 17, and 12 for the 9 asked for.
    const int halves = c.frames == -1 ? (c.mode == 1 ? 10 : 14) : c.frames;
    EXPECT_EQ(frames, halves + 3);
    EXPECT_EQ(gBattleScreenScrollX, c.end);
    EXPECT_EQ(gBattleCameraSide, c.camera);
  }
}

// 32 x 20 entries from row 2 of the battle buffer, from column 33 plus the
// whole tiles of x rounded down; at -240 the copy starts at column 3, at 0
// it ends at column 64.
TEST_F(StatusQuakesTest, WideBackgroundCopiesTheScrolledColumns) {
  // Each buffer entry holds its own index, so a copied entry tells which row and column it came
  // from.
  for (int i = 0; i < kBattleBgBufferRows * kBattleBgBufferColumns; ++i)
    gBattleBgBuffer[i] = static_cast<uint16_t>(i);
  struct Case {
    int scroll;
    int column;
    int fine;
  };
  // The picture's left edge lies at pixel 33 * 8 + scroll. For -9 that is 255, so column 31 with 7
  // pixels of fine scroll; for -8 it is 256, so column 32 with none.
  for (const Case& c : {Case{-240, 3, 0}, Case{-120, 18, 0}, Case{-1, 32, 7}, Case{-7, 32, 1},
                        Case{-8, 32, 0}, Case{-9, 31, 7}, Case{0, 33, 0}, Case{-32, 29, 0}}) {
    SCOPED_TRACE(c.scroll);
    FillBgMap(BgMapBuffer(2), 0);
    ScrollWideBattleBg(c.scroll);
    EXPECT_EQ(QuakesTestScroll(2), c.fine);
    const uint16_t* map = BgMapBuffer(2);
    EXPECT_EQ(map[0], 2 * kBattleBgBufferColumns + c.column);
    EXPECT_EQ(map[19 * 32 + 31], 21 * kBattleBgBufferColumns + c.column + 31);
    // The map was cleared beforehand, so a 0 in row 20 shows that the copy stopped after 20 rows,
    // the height of the screen.
    EXPECT_EQ(map[20 * 32], 0) << "20 rows only";
  }
  // Frozen while a dragon sequence runs or in the arena.
  FillBgMap(BgMapBuffer(2), 0);
  gSideEfxStates[0].kind = kSideEfxDragon;
  ScrollWideBattleBg(-240);
  EXPECT_EQ(BgMapBuffer(2)[0], 0);
  // The dragon kind is taken back before the arena flag is set, so each condition is seen to
  // freeze the copy by itself.
  gSideEfxStates[0].kind = 0;
  gBattleAnimSetup.arenaBattle = 1;
  ScrollWideBattleBg(-240);
  EXPECT_EQ(BgMapBuffer(2)[0], 0);
}

// The scrolled backgrounds (the wide battle background, the arena's and the
// sequence's) show their picture where the scroll puts it for every scroll
// of a pan: the first column copied and the fine scroll together place the
// buffer's pixel `origin + scroll` at the screen's left edge, so a pan moves
// the picture one pixel a frame and never jumps by a tile.
TEST_F(StatusQuakesTest, ScrolledBackgroundsFollowEveryNegativeScroll) {
  // Marks map entries the copy did not write. It works as long as no buffer index reaches 0xFFFF.
  constexpr uint16_t kUntouched = 0xFFFF;
  for (int i = 0; i < kBattleBgBufferRows * kBattleBgBufferColumns; ++i)
    gBattleBgBuffer[i] = static_cast<uint16_t>(i);
  for (int i = 0; i < kSequenceBgRows * kSequenceBgColumns; ++i)
    gSequenceBgBuffer[i] = static_cast<uint16_t>(i);
  // This is the special kind, not the dragon one, so the wide battle background still scrolls
  // while it is set.
  SetSequence(true);
  struct Case {
    const char* name;
    int bg;
    void (*scroll)(int);
    int originX, originY;  // the buffer pixel at the screen's corner for scroll 0
    bool scrollsY;
  };
  const Case cases[] = {
      {"wide battle background", 2, [](int s) { ScrollWideBattleBg(s); }, 33 * 8, 2 * 8, false},
      {"arena background", 3, [](int s) { ScrollArenaBackground(s); }, 8 * 8, 0, false},
      {"sequence background", 3, [](int s) { ScrollSequenceBackground(s, s); }, 33 * 8, 0, true},
  };
  for (const Case& c : cases) {
    for (int scroll = -240; scroll <= 0; ++scroll) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << scroll);
      FillBgMap(BgMapBuffer(c.bg), kUntouched);
      c.scroll(scroll);
      // The first entry the copy wrote names the buffer tile it shows.
      const uint16_t* map = BgMapBuffer(c.bg);
      int at = 0;
      while (at < 32 * 32 && map[at] == kUntouched) ++at;
      ASSERT_LT(at, 32 * 32);
      // BG3's two cases both copy from the sequence buffer, whose row width differs in name and
      // purpose from the battle buffer's, so the index must be split by the right one.
      const int columns = c.bg == 2 ? kBattleBgBufferColumns : kSequenceBgColumns;
      // Taking off the entry's own place in the map gives the buffer column at the map's left
      // edge, which may be negative. In the arena at -240, buffer column 0 found at map column 22
      // gives -22, and -22 * 8 is 64 - 240.
      const int bufferColumn = map[at] % columns - at % 32;
      const int bufferRow = map[at] / columns - at / 32;
      // Whole tiles and fine scroll are checked as one sum: at -9 the wide background has 31 * 8 +
      // 7 = 255 = 264 - 9. Rounding the column toward zero instead of down would put the sum a
      // tile off.
      EXPECT_EQ(bufferColumn * 8 + GetBgScrollWord(c.bg), c.originX + scroll);
      EXPECT_EQ(bufferRow * 8 + GetBgScrollY(c.bg), c.originY + (c.scrollsY ? scroll : 0));
    }
  }
}

// Fade in over 4 frames, hold 2, fade back over 4, written straight to the
// hardware palette; the backdrop blend targets are off meanwhile.
TEST_F(StatusQuakesTest, WhiteInOutFadesHoldsAndFadesBack) {
  // From an all black palette the red channel alone shows the progress, from 0 to 31.
  std::fill(gPaletteBuffer, gPaletteBuffer + kPaletteBufferColors, 0);
  gDisplayRegisterShadow.blendControl = 0x2F20;
  Proc* white = StartWhiteInOut(4, 2, 4);
  // The bits 0x0020 and 0x2000 make the backdrop a first and a second blend target. Just these two
  // are cleared, and the old value must come back at the end.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x0F00);
  std::vector<int> reds;
  for (int frame = 0; frame < 30 && ProcIsLive(white); ++frame) {
    // The fade runs in tree 0, so the fixture's Frame would not move it on.
    ProcRunTree(gProcTreeRoots[0]);
    reds.push_back(ConsoleAddress<uint16_t>(kPaletteBase)[0] & 0x1F);
  }
  EXPECT_FALSE(ProcIsLive(white));
  EXPECT_EQ(gDisplayRegisterShadow.blendControl, 0x2F20);
  // One starting frame, 4 in, 2 held, 4 back and the end make 12. The check also keeps the index
  // size - 2 below from wrapping around.
  ASSERT_GE(reds.size(), 12u);
  EXPECT_EQ(reds[0], 0);
  EXPECT_EQ(reds[4], 31) << "white at the end of the fade in";
  EXPECT_EQ(reds[6], 31) << "held";
  const size_t last = reds.size() - 2;  // the frame before the end one
  EXPECT_EQ(reds[last], 0) << "faded back";
  for (size_t i = 1; i <= 4; ++i) EXPECT_GE(reds[i], reds[i - 1]);
}

// --- status colours ----------------------------------------------------------------

// The left unit's colours: black, pure red, mid grey, then white.
constexpr uint16_t kStatusTestColours[16] = {0x0000, 0x001F, 0x4210, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
                                             0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};

// Gives both sides a battle unit and a known palette. The effect takes its state from the unit's
// status and tints from the current palette, so both have to be in place before
// StartEfxStatusUnit.
class StatusColoursTest : public StatusQuakesTest {
 protected:
  void SetUp() override {
    StatusQuakesTest::SetUp();
    gBattleActor = {};
    gBattleTarget = {};
    gBattleAnimSetup.leftUnit = &gBattleActor;
    gBattleAnimSetup.rightUnit = &gBattleTarget;
    gBattleAnimCurrentPalette[0] = kStatusTestColours;
    gBattleAnimCurrentPalette[1] = kStatusTestColours;
  }
  // Reads the palette buffer, not the hardware palette: bank 7 of the sprite palettes is the left
  // unit's.
  static uint16_t LeftColour(int i) { return gPaletteBuffer[(kFirstSpritePalette + 7) * 16 + i]; }
};

// At the pulse's top (frame 38: 20 + 6 + 5 + 6 frames before it) the
// channels stand at the state's levels.
TEST_F(StatusColoursTest, StateGivesTheChannelLevels) {
  struct Case {
    int state;
    int r, g, b;
  };
  const Case cases[] = {
      {1, 16, 0, 16},  {2, 0, 0, 16}, {3, 16, 16, 16},  {4, 16, 0, 0},
      {12, 16, 16, 4}, {7, 0, 0, 0},  {14, 16, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SetUp();
    // The upper bits are set on purpose: 0x30 | 12 is 0x3C, and the effect must take just the low
    // four bits, 12, as the state.
    gBattleActor.unit.status = static_cast<uint16_t>(0x30 | c.state);
    StartEfxStatusUnit(EffectSlots::LeftMain());
    EXPECT_EQ(GetStatusEfxState(EffectSlots::LeftMain()), c.state & 0xF);
    // The rise takes 20 + 6 + 5 + 6 = 37 frames, so the 38th is the first at the top.
    for (int frame = 0; frame < 38; ++frame) Frame();
    const StatusEfxProc* status = gStatusEfxProcs[0];
    EXPECT_EQ(status->levelR, c.r);
    EXPECT_EQ(status->levelG, c.g);
    EXPECT_EQ(status->levelB, c.b);
    // Colour 0 is black: a channel at level 16 is full, at 0 untouched.
    const uint16_t black = LeftColour(0);
    const int levels[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
      const int channel = black >> (5 * k) & 0x1F;
      // State 14 pulses to 16 in its levels, yet black stays black, so levels alone do not mean a
      // tint. For a level in between, such as state 12's blue of 4, no exact colour is asked for.
      const bool tinted = c.state <= 4 || c.state == 12;
      if (levels[k] == 0 || !tinted) {
        EXPECT_EQ(channel, 0) << k;
      } else if (levels[k] == 16) {
        EXPECT_EQ(channel, 31) << k;
      }
    }
  }
}

TEST_F(StatusColoursTest, PulseRepeatsEvery74Frames) {
  gBattleActor.unit.status = 3;
  StartEfxStatusUnit(EffectSlots::LeftMain());
  std::vector<int> levels;
  for (int frame = 0; frame < 2 * 74; ++frame) {
    Frame();
    levels.push_back(gStatusEfxProcs[0]->levelR);
  }
  // Joins equal neighbouring levels into runs: 20 + 6 + 5 + 6 + 20 + 6 + 5 + 6 = 74 frames, up in
  // steps of 4 and down the same way.
  std::vector<std::pair<int, int>> runs;  // {level, frames}
  for (int i = 0; i < 74; ++i) {
    if (runs.empty() || runs.back().first != levels[i]) runs.push_back({levels[i], 0});
    ++runs.back().second;
  }
  const std::vector<std::pair<int, int>> expected = {{0, 20},  {4, 6},  {8, 5}, {12, 6},
                                                     {16, 20}, {12, 6}, {8, 5}, {4, 6}};
  EXPECT_EQ(runs, expected);
  // The second round must match the first frame by frame, so no frame is lost or added where the
  // pulse starts over.
  for (int i = 0; i < 74; ++i) EXPECT_EQ(levels[i], levels[i + 74]) << i;

  // Held, it keeps its level; resumed, it goes on.
  HoldStatusEfx(EffectSlots::LeftMain());
  // The timer is compared rather than the level, because a level stands still for up to 20 frames
  // even when the pulse runs.
  const int held = gStatusEfxProcs[0]->timer;
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_EQ(gStatusEfxProcs[0]->timer, held);
  ResumeStatusEfx(EffectSlots::LeftMain());
  Frame();
  EXPECT_NE(gStatusEfxProcs[0]->timer, held);
}

// Petrified: fully grey from the first frame and every frame after, until
// state 0 gives the unit its colours back.
TEST_F(StatusColoursTest, PetrifiedStaysGreyUntilStateZero) {
  gBattleActor.unit.status = 11;
  StartEfxStatusUnit(EffectSlots::LeftMain());
  for (int frame = 0; frame < 200; ++frame) {
    Frame();
    // Colour 1 is pure red in the unit's palette. Grey means equal channels, so red, green and
    // blue have to agree once the tint is on.
    const uint16_t red = LeftColour(1);
    ASSERT_EQ(red & 0x1F, (red >> 5) & 0x1F) << frame;
    ASSERT_EQ(red & 0x1F, (red >> 10) & 0x1F) << frame;
    ASSERT_NE(red, 0x001F) << frame;
  }
  SetStatusEfxState(EffectSlots::LeftMain(), 0);
  // The colours are back as soon as the state is set, with no frame in between. The ten frames
  // after it show that the running process does not tint them again.
  EXPECT_EQ(LeftColour(1), 0x001F);
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(LeftColour(1), 0x001F);
  EXPECT_EQ(GetStatusEfxState(EffectSlots::LeftMain()), 0);

  // The end puts the unit's palette back and forgets the proc.
  SetStatusEfxState(EffectSlots::LeftMain(), 4);
  // 40 frames reach past the pulse's rise of 37, so black shows state 4's red before the end is
  // tested.
  for (int frame = 0; frame < 40; ++frame) Frame();
  EXPECT_NE(LeftColour(0), 0);
  EndEfxStatusUnit(EffectSlots::LeftMain());
  EXPECT_EQ(LeftColour(0), 0);
  EXPECT_EQ(gStatusEfxProcs[0], nullptr);
  // Asking for the state of a unit whose process is gone gives 0 and does not follow the cleared
  // pointer.
  EXPECT_EQ(GetStatusEfxState(EffectSlots::LeftMain()), 0);
}

}  // namespace status_quakes_test

namespace status_quakes_test {

constexpr int kQuakesTestLeftRow = 7;
constexpr int kQuakesTestRightRow = 40;
// 0x1800 bytes into the sprite tiles at 0x06010000, which is tile 0xC0 at 32 bytes a tile. The low
// bits of the sprite's oamBase name the same tile.
constexpr uint32_t kQuakesTestPlatformVram = 0x06011800;

// The hit quake's platform sprite: away from near distance, outside side
// sequences and the arena, the struck unit's platform leaves BG2 for a
// sprite that shakes with the screen; BG2 itself stays still and is drawn
// whole again at the end. Without the sprite BG2 shakes with the platforms.
class QuakesTestPlatformSprite : public StatusQuakesTest {
 protected:
  void SetUp() override {
    StatusQuakesTest::SetUp();
    RomBuilder rom;
    platform_rom::PutTable(rom, kBattlePlatformNames);
    platform_rom::PutMaps(rom);
    rom.Put32(0x08803FBC, 0x80000000);
    rom.Put32(0x08803F30, 0x80000000);
    rom.Install();
    // The table is read from the ROM image, so the image must be installed first.
    BuildBattlePlatformTable(ConsoleAddress<const uint8_t>(platform_rom::kTableAddress));
    gVramTransferQueue.count = 0;
  }
  // The descriptor and the table are dropped before the base fixture is torn down, so neither is
  // left over for the next test.
  void TearDown() override {
    gBattleScreenPlatforms = {};
    BuildBattlePlatformTable(nullptr);
    StatusQuakesTest::TearDown();
  }
  // Draws two different platforms, so a mix-up of sides shows in colours and tiles. The layout is
  // given apart from the distance mode, and callers must pass the value they gave SetMode.
  static void ShowPlatforms(int mode) {
    BattlePlatformDescriptor& d = gBattleScreenPlatforms;
    d = {};
    d.leftIndex = kQuakesTestLeftRow;
    d.leftPalette = 4;
    d.leftTile = 0x280;
    d.rightIndex = kQuakesTestRightRow;
    d.rightPalette = 5;
    d.rightTile = 0x280;
    d.layout = static_cast<int16_t>(mode);
    d.kind = 2;
    LoadBattlePlatforms(&d);
  }
  // Returns the live hit quake's own data, or null once it has ended. The pointer belongs to the
  // process, so look it up again after running frames.
  static const EfxHitQuakeProc* HitQuake() {
    for (Proc& proc : gProcPool)
      if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == "efxHitQuake")
        return ProcUserArea<EfxHitQuakeProc>(&proc);
    return nullptr;
  }
  // A platform covers rows 11 to 15 and 15 columns, from column 0 on the left or 15 on the right.
  // Clear means map entry 0.
  static bool PlatformRowsClear(int column) {
    const uint16_t* bg2 = BgMapBuffer(2);
    for (int row = 11; row < 16; ++row)
      for (int n = 0; n < 15; ++n)
        if (bg2[row * 32 + column + n] != 0) return false;
    return true;
  }
};

TEST_F(QuakesTestPlatformSprite, StruckPlatformShakesAsASprite) {
  struct Case {
    const char* name;
    int mode;
    int struckSide;
    int scroll;
    bool sequence, arena, noFreeInstance;
    // The scroll is already taken into account: the far right platform at -240 stands at 176 + 240
    // = 416, beyond the right edge of the 240 pixel screen.
    int spriteX;  // before the offset; -1: no sprite
  };
  const Case cases[] = {
      {"middle, struck right", 1, 1, 0, false, false, false, 176},
      {"middle, struck left", 1, 0, -32, false, false, false, 64},
      {"far, struck left, camera left", 2, 0, -240, false, false, false, 64},
      {"far, struck right, camera left", 2, 1, -240, false, false, false, 416},
      {"one side animated", 3, 1, 0, false, false, false, 176},
      {"near", 0, 1, 0, false, false, false, -1},
      {"side sequence", 1, 1, 0, true, false, false, -1},
      {"arena", 1, 1, 0, false, true, false, -1},
      {"no free instance", 1, 1, 0, false, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetMode(c.mode);
    SetSequence(c.sequence);
    gBattleAnimSetup.arenaBattle = c.arena;
    gBattleScreenScrollX = c.scroll;
    ShowPlatforms(c.mode);
    // What the screen shows: away from the camera's first side the wide
    // layouts' platforms are shown at the current scroll.
    if (c.mode == 1 || c.mode == 2) ScrollWideBattleBg(c.scroll);
    // Taken after scrolling and before the blow, as the picture BG2 must show again once the quake
    // is over.
    std::vector<uint16_t> drawn(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32);
    // Drawing the platforms may have queued transfers. Starting from 0 makes entry 0 the sprite's
    // own upload.
    gVramTransferQueue.count = 0;
    // Creates animations until none is left, so the quake has to go on without its sprite.
    if (c.noFreeInstance)
      while (CreateAnim(kAnimEmptyScript, 100)) {
      }
    AnimInstance* struck = gBattleAnimSlots[2 * c.struckSide];
    StartEfxHitQuake(struck, gBattleAnimSlots[2 - 2 * c.struckSide], 5);
    const EfxHitQuakeProc* quake = HitQuake();
    ASSERT_NE(quake, nullptr);
    AnimInstance* sprite = quake->platform;
    const int column = c.struckSide ? 15 : 0;
    // The quake itself still runs without the sprite. BG2 then takes H5's first offset of 10 and
    // the platform stays drawn on it.
    if (c.spriteX < 0) {
      EXPECT_EQ(sprite, nullptr);
      Frame();
      EXPECT_EQ(QuakesTestScroll(2), 10) << "BG2 shakes with the platforms on it";
      EXPECT_FALSE(PlatformRowsClear(column));
      if (!c.sequence) ClearAllAnims();
      continue;
    }
    ASSERT_NE(sprite, nullptr);
    const int row = c.struckSide ? kQuakesTestRightRow : kQuakesTestLeftRow;
    EXPECT_EQ(sprite->x, c.spriteX);
    EXPECT_EQ(sprite->y, 104);
    EXPECT_EQ(sprite->priority, 5);
    // Tile 0xC0, priority 3 and palette bank 3, the bank whose colours are checked next.
    EXPECT_EQ(sprite->oamBase, 0x3CC0);
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ(gPaletteBuffer[(16 + 3) * 16 + i], platform_rom::Colour(row, i)) << i;
    ASSERT_EQ(gVramTransferQueue.count, 1u);
    EXPECT_EQ(gVramTransferQueue.entries[0].destination, kQuakesTestPlatformVram);
    EXPECT_EQ(gVramTransferQueue.entries[0].source,
              reinterpret_cast<uintptr_t>(BattlePlatformShownTiles(&gBattleScreenPlatforms, c.struckSide)));

    Frame();
    EXPECT_TRUE(PlatformRowsClear(column)) << "the sprite stands in for BG2's platform";
    // BG2 may keep the fine scroll of the pan, 0 to 7, so the low three bits are ignored. A shake
    // by H5's 10 would leave 8 and fail.
    EXPECT_EQ(QuakesTestScroll(2) & ~7, 0) << "BG2 does not shake";
    EXPECT_EQ(sprite->x, c.spriteX + 10);
    EXPECT_EQ(sprite->y, 104 - 10);
    const int otherSide = 1 - c.struckSide;
    EXPECT_EQ(gBattleAnimSlots[2 * otherSide]->x, otherSide ? EffectSlots::kRightX : EffectSlots::kLeftX)
        << "only the struck side moves";
    // Puts a mark where the platform was cleared. It must outlast the next frame, and the redraw
    // at the end must replace it, since the whole map is compared with the earlier picture.
    BgMapBuffer(2)[11 * 32 + column] = 0x1234;
    Frame();
    EXPECT_EQ(BgMapBuffer(2)[11 * 32 + column], 0x1234) << "cleared once";

    for (int frame = 0; frame < 100 && HitQuake(); ++frame) Frame();
    EXPECT_EQ(HitQuake(), nullptr);
    // The quake owns the sprite and has to give the instance back, or repeated blows would use up
    // the pool.
    EXPECT_EQ(sprite->state, 0) << "the sprite is deleted";
    EXPECT_EQ(std::vector<uint16_t>(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32), drawn)
        << "the platforms are drawn on BG2 again, at the current scroll";
    EXPECT_EQ(gEfxFlags.efxHitQuakeActive, 0u);
  }
}

// The dragon's stage puts the platform sprite in front (priority 1), and a
// striker whose effect flashes the platform lends its own platform's
// colours to the flash palette's bank 3 first.
TEST_F(QuakesTestPlatformSprite, DragonStageAndFlashingStriker) {
  SetMode(1);
  ShowPlatforms(1);
  gEfxFlags.efxDragonStage = 1;
  gBattleAnimSetup.state.effectIndex[0] = 57;
  // Cleared first, so colours found in the flash palette can only have been put there by the blow.
  std::fill(std::begin(gFlashPalette), std::end(gFlashPalette), 0);
  StartEfxHitQuake(EffectSlots::RightMain(), EffectSlots::LeftMain(), 3);
  ASSERT_NE(HitQuake(), nullptr);
  ASSERT_NE(HitQuake()->platform, nullptr);
  // Compared with 0x3CC0, just the priority bits differ, 1 in place of 3. Tile and palette bank
  // stay the same.
  EXPECT_EQ(HitQuake()->platform->oamBase, 0x34C0);
  for (int i = 0; i < 16; ++i) {
    // The same bank number holds two platforms: the striker's on the left in the flash palette,
    // the struck unit's on the right in the palette buffer.
    EXPECT_EQ(gFlashPalette[(16 + 3) * 16 + i], platform_rom::Colour(kQuakesTestLeftRow, i)) << i;
    EXPECT_EQ(gPaletteBuffer[(16 + 3) * 16 + i], platform_rom::Colour(kQuakesTestRightRow, i)) << i;
  }
}

}  // namespace status_quakes_test
