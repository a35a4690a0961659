// The level-up screen: which rows rise and when, what each costs in
// frames, its sounds and the gauge's maximum HP; the promotion's copies,
// level and missing banner; the band swapper that shows a table only after
// a finished frame, the hooks that read it line by line, and the platform
// left behind the window in far mode.
#include "battleanim/level_up_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/efx_framework.h"
#include "battleanim/spell_cast_fx.h"
#include "data/battle_platform_table.h"
#include "data/level_up_tables.h"
#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/frame_driver.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/unit_table.h"
#include "tests/harness/battle_platform_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/frame_stepper.h"

namespace level_up_screen_test {

constexpr int kLvupTestStatSound = 118;
constexpr int kLvupTestLevelSound = 717;
constexpr int kLvupTestPlatformLeft = 7;
constexpr int kLvupTestPlatformRight = 40;
constexpr int kLvupTestBaseHp = 20;
constexpr int kLvupTestSlot = 1;
constexpr uint32_t kLvupTestGlyphTable = 0x08798340;
constexpr uint32_t kLvupTestGainNumbers = 0x08808874;
constexpr uint16_t kLvupTestFontTile = 326;
constexpr uint32_t kLvupTestSparkleFrames = 0x0880986C;

// What one run of the screen showed, frame by frame (1 = the first frame
// after the start).
struct LvupRun {
  int doneFrame = -1;
  std::vector<std::string> events;  // "row 3 at 150", "sound 118 at 150", "level 6 at 120"
  int eobjStarts = 0;
  int sparkles = 0;
  bool banner = false;
  int16_t gaugeMaxHp = 0;
  int16_t gaugeOwned = 0;
  int levelShown = 0;
  int16_t shown[kLevelupRows] = {};
  std::vector<uint16_t> bg2;  // when the level changed
};

int gLvupTestNamed;
const char* gLvupTestName;
void LvupTestCountNamed(Proc* proc) {
  if (proc->name && std::strcmp(proc->name, gLvupTestName) == 0) ++gLvupTestNamed;
}
const uint32_t* gLvupTestSparkleFrames;
void LvupTestCountSparkle(Proc* proc) {
  if (proc->name && std::strcmp(proc->name, "ekrsubAnimeEmulator") == 0 &&
      SubAnimPlayerOf(proc)->frames == gLvupTestSparkleFrames)
    ++gLvupTestNamed;
}
int LvupTestCountSparkles() {
  gLvupTestNamed = 0;
  gLvupTestSparkleFrames = ConsoleAddress<const uint32_t>(kLvupTestSparkleFrames);
  ProcForEachLive(LvupTestCountSparkle);
  return gLvupTestNamed;
}
int LvupTestCountProcs(const char* name) {
  gLvupTestNamed = 0;
  gLvupTestName = name;
  ProcForEachLive(LvupTestCountNamed);
  return gLvupTestNamed;
}

class LevelUpScreenTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    runner_ = std::make_unique<EffectRunner>(std::vector<int>{kLvupTestStatSound, kLvupTestLevelSound});
    platform_rom::PutTable(runner_->Rom(), kBattlePlatformNames);
    platform_rom::PutMaps(runner_->Rom());
    // Every character a blank glyph 6 pixels wide.
    std::vector<uint8_t> glyph(72, 0);
    glyph[5] = 6;
    const uint32_t blank = runner_->Rom().Add(glyph);
    for (uint32_t code = 0; code < 256; ++code) runner_->Rom().Put32(kLvupTestGlyphTable + 4 * code, blank);
    // Gain pictures that tell themselves apart: number f's top tiles hold
    // 0x10 + f and its bottom ones 0x30 + f; the signs 0x50 to 0x53; digit
    // d's top 0x60 + d and bottom 0x80 + d (also past 9).
    RomBuilder& rom = runner_->Rom();
    for (int f = 1; f <= 15; ++f) {
      const uint32_t at = kLvupTestGainNumbers + 64u * static_cast<uint32_t>(f - 1);
      rom.PutBytes(at, std::vector<uint8_t>(64, static_cast<uint8_t>(0x10 + f)));
      rom.PutBytes(at + 0x400, std::vector<uint8_t>(64, static_cast<uint8_t>(0x30 + f)));
    }
    const uint32_t signs[4] = {0x08808B74, 0x08808F74, 0x08808BB4, 0x08808FB4};  // plus, then minus
    for (int n = 0; n < 4; ++n)
      rom.PutBytes(signs[n], std::vector<uint8_t>(32, static_cast<uint8_t>(0x50 + n)));
    for (int d = 0; d < 16; ++d) {
      const uint32_t at = kLevelupSmallDigitsRom + 32u * static_cast<uint32_t>(d);
      rom.PutBytes(at, std::vector<uint8_t>(32, static_cast<uint8_t>(0x60 + d)));
      rom.PutBytes(at + 0x400, std::vector<uint8_t>(32, static_cast<uint8_t>(0x80 + d)));
    }
    // The sparkle waits 10 frames, so that each start is seen.
    rom.Put32(kLvupTestSparkleFrames, 0x04000000 | 10);
    rom.Put32(kLvupTestSparkleFrames + 4, 0x80000000);
    runner_->Install();
    InstallFastRoutines();
    BuildBattlePlatformTable(ConsoleAddress<const uint8_t>(platform_rom::kTableAddress));
  }

  // Both sides standing in `mode`; the right unit has its map unit in slot 1
  // with the given stats and gains.
  void SetUpBattle(int mode, const int8_t gains[8]) {
    ProcSystemInit();
    gSpellCastFxProc = nullptr;
    ClearAllAnims();
    ClearVramTransferQueue();
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    ClearSideEfxStates();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gBattleAnimSetup.state.platform[0] = kLvupTestPlatformLeft;
    gBattleAnimSetup.state.platform[1] = kLvupTestPlatformRight;
    EffectRunner::PlaceBattleSides(mode);
    klass_ = {};
    klass_.constitution = 7;
    character_ = {};
    character_.conBonus = 2;
    for (BattleUnit& unit : units_) unit = {};
    MapUnit& own = units_[1].unit;
    own.character = &character_;
    own.unitClass = &klass_;
    own.id = kLvupTestSlot;
    own.level = 5;
    own.maxHp = kLvupTestBaseHp;
    own.power = 6;
    own.skill = 7;
    own.speed = 8;
    own.luck = 9;
    own.defense = 10;
    own.resistance = 11;
    own.conBonus = 99;  // the battle copy's total; a normal level-up takes class + character
    units_[1].levelBefore = 5;
    for (int i = 0; i < 8; ++i) units_[1].gains[i] = gains[i];
    if (MapUnit* slot = UnitBySlot(kLvupTestSlot)) *slot = own;
    units_[0].unit = own;
    gBattleAnimSetup.leftUnit = &units_[0];
    gBattleAnimSetup.rightUnit = &units_[1];
    gBattleAnimSetup.gauge.maxHp[1] = kLvupTestBaseHp;
    gBattleAnimSetup.gauge.gaugeOwned[1] = kLvupTestBaseHp;
  }

  LvupRun Run() {
    LvupRun run;
    StartEkrLevelup(gBattleAnimSlots[2]);
    int16_t before[kLevelupRows];
    std::memcpy(before, gLevelupStats.shown, sizeof before);
    int level = gLevelupStats.levelShown;
    runner_->TakeSounds();
    for (int frame = 1; frame <= 800 && run.doneFrame < 0; ++frame) {
      const int eobjs = LvupTestCountProcs("eobjLvup");
      const int sparkles = LvupTestCountSparkles();
      EffectRunner::BattleFrame();
      if (LvupTestCountProcs("efxLvupBG") || LvupTestCountProcs("efxLvupBG2")) run.banner = true;
      if (LvupTestCountProcs("eobjLvup") > eobjs) run.eobjStarts += LvupTestCountProcs("eobjLvup") - eobjs;
      if (LvupTestCountSparkles() > sparkles) run.sparkles += LvupTestCountSparkles() - sparkles;
      for (int row = 0; row < kLevelupRows; ++row) {
        if (gLevelupStats.shown[row] == before[row]) continue;
        run.events.push_back("row " + std::to_string(row) + " at " + std::to_string(frame));
        before[row] = gLevelupStats.shown[row];
      }
      if (gLevelupStats.levelShown != level) {
        level = gLevelupStats.levelShown;
        run.events.push_back("level " + std::to_string(level) + " at " + std::to_string(frame));
        run.bg2.assign(BgMapBuffer(2), BgMapBuffer(2) + kBgMapEntries);
      }
      for (int sound : runner_->TakeSounds())
        run.events.push_back("sound " + std::to_string(sound) + " at " + std::to_string(frame));
      if (IsEkrLevelupDone()) run.doneFrame = frame;
    }
    run.gaugeMaxHp = gBattleAnimSetup.gauge.maxHp[1];
    run.gaugeOwned = gBattleAnimSetup.gauge.gaugeOwned[1];
    run.levelShown = gLevelupStats.levelShown;
    std::memcpy(run.shown, gLevelupStats.shown, sizeof run.shown);
    EndEkrLevelup();
    return run;
  }

  std::unique_ptr<EffectRunner> runner_;
  ClassSheet klass_{};
  CharacterSheet character_{};
  BattleUnit units_[2]{};
};

// A normal level-up's fixed part: banner 83 frames, set-up to slide 5, the
// slide 21, the arrows' wait 20, the promotion's three steps 3, the level
// 1, its wait 30, the hold 110, the empty step 1, the slide out 9, the
// restore 1 and the last step 1; then 20 frames per changed row and one
// more tick.
constexpr int kLvupTestFixedFrames = 83 + 5 + 21 + 20 + 3 + 1 + 30 + 110 + 1 + 9 + 1 + 1;
constexpr int kLvupTestRowsStart = 83 + 5 + 21 + 20 + 3 + 1 + 30;  // the frame before the first tick

TEST_F(LevelUpScreenTest, OnlyChangedRowsCostATickAndEachPlaysItsSound) {
  struct Case {
    const char* name;
    int8_t gains[8];  // HP, power, skill, speed, defence, resistance, luck, con
    std::vector<int> rows;
    int16_t maxHp;
    int16_t owned;
  };
  const Case cases[] = {
      {"no rise: one tick", {0, 0, 0, 0, 0, 0, 0, 0}, {}, kLvupTestBaseHp, kLvupTestBaseHp},
      {"HP and two more", {2, 1, 0, 0, 0, 0, 1, 0}, {0, 1, 4}, kLvupTestBaseHp + 2, kNoShownNumber},
      {"defence, resistance and con by their rows",
       {0, 0, 0, 0, 1, 1, 0, 1},
       {5, 6, 7},
       kLvupTestBaseHp,
       kLvupTestBaseHp},
      {"every row", {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7}, kLvupTestBaseHp + 1, kNoShownNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpBattle(kDistanceNear, c.gains);
    const LvupRun run = Run();
    std::vector<std::string> expected;
    const int levelFrame = 83 + 5 + 21 + 20 + 3 + 1;
    expected.push_back("level 6 at " + std::to_string(levelFrame));
    expected.push_back("sound 717 at " + std::to_string(levelFrame));
    for (size_t n = 0; n < c.rows.size(); ++n) {
      const std::string at = " at " + std::to_string(kLvupTestRowsStart + 20 * static_cast<int>(n + 1));
      expected.push_back("row " + std::to_string(c.rows[n]) + at);
      expected.push_back("sound 118" + at);
    }
    EXPECT_EQ(run.events, expected);
    EXPECT_EQ(run.doneFrame, kLvupTestFixedFrames + 20 * static_cast<int>(c.rows.size() + 1));
    EXPECT_EQ(run.eobjStarts, static_cast<int>(c.rows.size())) << "an arrow for each changed row only";
    EXPECT_EQ(run.sparkles, 1 + static_cast<int>(c.rows.size())) << "at the level and at each changed row";
    EXPECT_TRUE(run.banner);
    EXPECT_EQ(run.gaugeMaxHp, c.maxHp);
    EXPECT_EQ(run.gaugeOwned, c.owned) << "the gauge redraws only when HP rose";
    EXPECT_EQ(run.shown[7], 7 + 2 + c.gains[7]) << "constitution from class and character";
    EXPECT_EQ(run.shown[4], 9 + c.gains[6]) << "luck's gain is the battle unit's seventh";
    // Each row's label and number in BG2, two rows of the font's tiles.
    const std::vector<uint16_t>& bg2 = run.bg2;
    ASSERT_EQ(bg2.size(), static_cast<size_t>(kBgMapEntries));
    for (const LevelupStatRow& row : kLevelupStatRows) {
      for (int at : {row.mapEntry + 0, row.mapEntry + 32, row.mapEntry + 3, row.mapEntry + 3 + 32})
        EXPECT_GE(bg2[at], kLvupTestFontTile) << at;
    }
    EXPECT_GE(bg2[7 * 32 + 3], kLvupTestFontTile) << "the class name";
    EXPECT_EQ(bg2[7 * 32 + 2], 0) << "one column further left only after a promotion";
  }
}

// The banner's four layers start by its schedule and end on their own:
// each frame table's layer reads its end marker in the frame after its last
// picture, the sprite goes after 24 frames. None is left for the window.
TEST_F(LevelUpScreenTest, BannerLayersEndOnTheirOwnBeforeTheWindow) {
  const int8_t none[8] = {};
  SetUpBattle(kDistanceNear, none);
  StartEkrLevelup(gBattleAnimSlots[2]);
  struct Case {
    const char* name;
    int start;   // frames after the sprite's
    int frames;  // frames it is seen alive
  };
  const Case cases[] = {
      {"efxLvupOBJ2", 0, 24},
      {"efxLvupBG2", 24, 33 + 1},
      {"efxLvupBGCOL", 24, 26 + 8 + 1},
      {"efxLvupBG", 58, 11 + 1},
  };
  std::vector<int> first(std::size(cases), -1);
  std::vector<int> seen(std::size(cases), 0);
  for (int frame = 1; frame <= 84; ++frame) {
    EffectRunner::BattleFrame();
    for (size_t n = 0; n < std::size(cases); ++n) {
      if (!LvupTestCountProcs(cases[n].name)) continue;
      if (first[n] < 0) first[n] = frame;
      ++seen[n];
    }
  }
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].name);
    EXPECT_EQ(first[n] - first[0], cases[n].start);
    EXPECT_EQ(seen[n], cases[n].frames);
    EXPECT_EQ(LvupTestCountProcs(cases[n].name), 0);
  }
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "every layer gave its count back";
  EndEkrLevelup();
}

TEST_F(LevelUpScreenTest, PromotionShowsTheRightCopyThenTheLeftAtLevelOne) {
  const int8_t none[8] = {};
  SetUpBattle(kDistanceOneSided, none);
  units_[1].unit.conBonus = 5;  // the copies' totals count in a promotion
  units_[0].unit.maxHp = kLvupTestBaseHp + 3;
  units_[0].unit.speed = 8 - 1;
  units_[0].unit.conBonus = 6;
  units_[0].unit.level = 9;
  const LvupRun run = Run();
  // No banner: the window's steps start at once; the wave's sound, the
  // swap after 9 frames up, no level sparkle and no 30-frame wait.
  const int wave = 1 + 5 + 21 + 20 + 1;
  const int rows = wave + 9 + 9 + 1 + 1;
  const std::vector<std::string> expected = {
      "sound 717 at " + std::to_string(wave),  "level 1 at " + std::to_string(wave + 9),
      "row 0 at " + std::to_string(rows + 20), "sound 118 at " + std::to_string(rows + 20),
      "row 3 at " + std::to_string(rows + 40), "sound 118 at " + std::to_string(rows + 40),
      "row 7 at " + std::to_string(rows + 60), "sound 118 at " + std::to_string(rows + 60),
  };
  EXPECT_EQ(run.events, expected);
  EXPECT_FALSE(run.banner);
  EXPECT_EQ(run.eobjStarts, 3) << "the rows' arrows";
  EXPECT_EQ(run.sparkles, 3) << "no sparkle at the level";
  EXPECT_EQ(run.shown[3], 7) << "a fall shows too";
  EXPECT_EQ(run.shown[7], 6);
  EXPECT_EQ(run.levelShown, 1);
  ASSERT_EQ(run.bg2.size(), static_cast<size_t>(kBgMapEntries));
  EXPECT_GE(run.bg2[7 * 32 + 2], kLvupTestFontTile) << "the new class one column further left";
  EXPECT_EQ(run.doneFrame, rows + 80 + 110 + 1 + 9 + 1 + 1);
}

TEST_F(LevelUpScreenTest, FarModeKeepsOnlyThePlatformTheCameraShows) {
  const int8_t none[8] = {};
  struct Case {
    int mode;
    int cameraSide;
    bool left, right;
  };
  const Case cases[] = {
      {kDistanceNear, 1, true, true},
      {kDistanceFar, 0, true, false},
      {kDistanceFar, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.cameraSide);
    SetUpBattle(c.mode, none);
    gBattleAnimSetup.initiatingSide = static_cast<uint16_t>(c.cameraSide);
    gBattleCameraSide = c.cameraSide;
    StartEkrLevelup(gBattleAnimSlots[2]);
    for (int frame = 0; frame < 84 + 1; ++frame) EffectRunner::BattleFrame();
    ASSERT_EQ(GetInitialCameraSide(), c.cameraSide);
    EXPECT_EQ(gLevelupPlatforms.leftSprite != nullptr, c.left);
    EXPECT_EQ(gLevelupPlatforms.rightSprite != nullptr, c.right);
    for (Proc* sprite : {gLevelupPlatforms.leftSprite, gLevelupPlatforms.rightSprite}) {
      if (!sprite) continue;
      EXPECT_EQ(SubAnimPlayerOf(sprite)->attr2Base & 0xC00, 0xC00u) << "behind the window";
    }
    EndEkrLevelup();
  }
}

// An arena battle or a dragon sequence leaves the platforms out; a special
// sequence keeps its background and the opponent over the window's lower
// layers. Afterwards the battle's priorities come back.
TEST_F(LevelUpScreenTest, LayoutFollowsTheRunningSequence) {
  const int8_t none[8] = {};
  struct Case {
    const char* name;
    bool arena;
    uint8_t sequence;
    bool platforms;
    int bg3During, opponentDuring;
    int bg2After, bg3After;
  };
  const Case cases[] = {
      {"plain", false, 0, true, 3, 3, 2, 3},
      {"arena", true, 0, false, 3, 3, 2, 3},
      {"dragon", false, kSideEfxDragon, false, 3, 3, 2, 3},
      {"special", false, kSideEfxSpecial, true, 2, 2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpBattle(kDistanceNear, none);
    gBattleAnimSetup.arenaBattle = c.arena ? 1 : 0;
    gSideEfxStates[0].kind = c.sequence;
    StartEkrLevelup(gBattleAnimSlots[2]);
    for (int frame = 0; frame < 84 + 1; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(gLevelupPlatforms.leftSprite != nullptr, c.platforms);
    EXPECT_EQ(gLevelupPlatforms.rightSprite != nullptr, c.platforms);
    EXPECT_EQ(GetBgPriority(2), 0);
    EXPECT_EQ(GetBgPriority(1), 1);
    EXPECT_EQ(GetBgPriority(0), 2);
    EXPECT_EQ(GetBgPriority(3), c.bg3During);
    EXPECT_EQ(gBattleAnimSlots[2]->oamBase >> 10 & 3, 3) << "the levelling side behind the window";
    EXPECT_EQ(gBattleAnimSlots[0]->oamBase >> 10 & 3, c.opponentDuring);
    for (int frame = 0; frame < 800 && !IsEkrLevelupDone(); ++frame) EffectRunner::BattleFrame();
    ASSERT_TRUE(IsEkrLevelupDone());
    EXPECT_EQ(GetBgPriority(2), c.bg2After);
    EXPECT_EQ(GetBgPriority(3), c.bg3After);
    EXPECT_EQ(gBattleAnimSlots[2]->oamBase >> 10 & 3, 2);
    EXPECT_EQ(gBattleAnimSlots[0]->oamBase >> 10 & 3, 2);
    EXPECT_EQ(LvupTestCountProcs("efxLevelupHB"), 0);
    EXPECT_EQ(LvupTestCountProcs("efxPartsofScroll"), 0);
    EXPECT_EQ(kHBlankHookA.Get(), nullptr) << "the line hook goes with the swapper";
    EndEkrLevelup();
    EXPECT_EQ(gEkrLevelupProc, nullptr);
  }
}

// The first byte of each of the row's four gain tiles: top number, top
// digit, bottom number, bottom digit.
std::vector<int> LvupTestGainTiles(int rowTiles) {
  std::vector<int> bytes;
  for (int tile : {44, 45, 76, 77})
    bytes.push_back(*ConsoleAddress<uint8_t>(ObjTileAddress(static_cast<uint32_t>(rowTiles + tile))));
  return bytes;
}

TEST_F(LevelUpScreenTest, GainTilesShowTheNumberThenTheSignAndDigit) {
  struct Case {
    int gain;
    std::vector<int> atStart, after15, after30;
  };
  const Case cases[] = {
      {3, {0, 0, 0, 0}, {0x13, 0x13, 0x33, 0x33}, {0x50, 0x63, 0x51, 0x83}},
      {12, {0, 0, 0, 0}, {0x1C, 0x1C, 0x3C, 0x3C}, {0x50, 0x6C, 0x51, 0x8C}},  // digits past 9 kept
      {-2, {0x52, 0x62, 0x53, 0x82}, {0x52, 0x62, 0x53, 0x82}, {0x52, 0x62, 0x53, 0x82}},
  };
  constexpr int kRow = 3;
  constexpr int kRowTiles = 160 + 2 * kRow - 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    ProcSystemInit();
    ClearAllAnims();
    for (int tile : {44, 45, 76, 77})
      *ConsoleAddress<uint8_t>(ObjTileAddress(static_cast<uint32_t>(kRowTiles + tile))) = 0;
    gLevelupStats.arrowsStop = 0;
    StartEobjLvup(160, 1, 100, 50, kRow, c.gain);
    EXPECT_EQ(LvupTestGainTiles(kRowTiles), c.atStart);
    for (int frame = 1; frame <= 30; ++frame) {
      ProcRunTree(gProcTreeRoots[3]);
      if (frame == 15) {
        EXPECT_EQ(LvupTestGainTiles(kRowTiles), c.after15);
      }
    }
    EXPECT_EQ(LvupTestGainTiles(kRowTiles), c.after30);
    EXPECT_EQ(LvupTestCountProcs("eobjLvup"), 1);
    StopLvupArrows();
    ProcRunTree(gProcTreeRoots[3]);
    EXPECT_EQ(LvupTestCountProcs("eobjLvup"), 0) << "the arrows' stop ends them";
    EXPECT_EQ(gProcTreeRoots[3], nullptr) << "with their sprite groups";
  }
}

class LevelUpBandsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetInterruptHandlers();
    ProcSystemInit();
    frameDone = 0;
  }
  static void VBlank() { ProcRunTree(gProcTreeRoots[0]); }
  static void Line(int line) {
    Reg16(kRegDisplayStatus) = static_cast<uint16_t>(Reg16(kRegDisplayStatus) & ~kStatusVBlankFlag);
    Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
  }
};

TEST_F(LevelUpBandsTest, TablesSwapOnlyAfterAFinishedFrame) {
  StartEfxLevelupHB();
  EXPECT_EQ(gRasterLineTables.a.displayed, 0);
  gLevelupBandScroll = {30, 12, 0};
  BuildLevelupScrollTables();  // into the second buffers
  frameDone = 1;
  VBlank();  // the first blank only waits
  EXPECT_EQ(gRasterLineTables.a.displayed, 0);
  // An unfinished frame: the half-written tables stay hidden, the cursors
  // go back to line 0.
  frameDone = 0;
  gRasterLineTables.a.cursor = gRasterLineTables.b.cursor = 77;
  VBlank();
  EXPECT_EQ(gRasterLineTables.a.displayed, 0);
  EXPECT_EQ(gRasterLineTables.b.displayed, 0);
  EXPECT_EQ(gRasterLineTables.a.cursor, 0);
  EXPECT_EQ(gRasterLineTables.b.cursor, 0);
  frameDone = 1;
  VBlank();
  EXPECT_EQ(gRasterLineTables.a.displayed, 1);
  EXPECT_EQ(gRasterLineTables.b.displayed, 1);
  // The next writes go to the other buffers again.
  EXPECT_EQ(RasterWriteBufferA(), gRasterLineTables.a.buffers[0]);

  struct Band {
    int line;
    uint16_t x;
  };
  const Band bands[] = {{0, 0}, {39, 0}, {40, 12}, {71, 12}, {72, 30}, {159, 30}};
  for (int line = 0; line < kRasterLines; ++line) {
    Line(line);
    LevelupHBlankScrollX();
    for (const Band& band : bands) {
      if (band.line != line) continue;
      EXPECT_EQ(Reg16(kRegBgOffset + 8), band.x) << "BG2 at line " << line;
      EXPECT_EQ(Reg16(kRegBgOffset + 4), band.x) << "BG1 at line " << line;
    }
  }
  // The vertical hook adds the shadow's offsets.
  gRasterLineTables.a.cursor = gRasterLineTables.b.cursor = 72;
  gDisplayRegisterShadow.bgOffset[1].y = 8;
  gDisplayRegisterShadow.bgOffset[2].y = 5;
  Line(72);
  LevelupHBlankScrollY();
  EXPECT_EQ(Reg16(kRegBgOffset + 10), 35);
  EXPECT_EQ(Reg16(kRegBgOffset + 6), 38);
  // In the blank the hooks leave the registers alone.
  Reg16(kRegDisplayStatus) = static_cast<uint16_t>(Reg16(kRegDisplayStatus) | kStatusVBlankFlag);
  Reg16(kRegBgOffset + 4) = 0x1234;
  LevelupHBlankScrollX();
  EXPECT_EQ(Reg16(kRegBgOffset + 4), 0x1234);
}

TEST_F(LevelUpBandsTest, SwapperEndsWithItsHook) {
  SetHBlankHookA(LevelupHBlankScrollX);
  Proc* swapper = StartEfxLevelupHB();
  EXPECT_EQ(kHBlankHookA.Get(), &LevelupHBlankScrollX);
  ProcTerminate(swapper);
  EXPECT_EQ(kHBlankHookA.Get(), nullptr);
}

// BG1's and BG2's horizontal scroll while each visible line is drawn: hook
// B runs after hook A at the end of a line and notes what the next line
// shows.
std::vector<int> gLvupTestBg1X;
std::vector<int> gLvupTestBg2X;
void LvupTestNoteScroll() {
  const int line = Reg16(kRegLineCounter);
  if (line + 1 < kRasterLines) {
    gLvupTestBg1X[line + 1] = Reg16(kRegBgOffset + 4);
    gLvupTestBg2X[line + 1] = Reg16(kRegBgOffset + 8);
  }
}

TEST_F(LevelUpBandsTest, RenderedFrameShowsTheBandsLineByLine) {
  gLvupTestBg1X.assign(kRasterLines, -1);
  gLvupTestBg2X.assign(kRasterLines, -1);
  FrameStepper stepper;
  StartEfxLevelupHB();
  StartEfxPartsofScroll();
  gLevelupBandScroll = {100, 44, 0};
  ProcRunTree(gProcTreeRoots[3]);  // the bands into the second buffers
  frameDone = 1;
  VBlank();  // waits
  VBlank();  // shown from now on
  frameDone = 0;
  InstallVBlankHandler([] { ProcRunTree(gProcTreeRoots[0]); });
  SetHBlankHookA(LevelupHBlankScrollX);
  SetHBlankHookB(LvupTestNoteScroll);
  FlushDisplayRegisters();
  Reg16(kRegInterruptMasterEnable) = 1;
  BindPpuToConsoleMemory();
  ASSERT_TRUE(stepper.RunConsoleFrames(1));
  // Line 0 shows the frame's registers; each later line the entry read at
  // the end of the line before it.
  for (int line = 1; line < kRasterLines; ++line) {
    const int entry = line - 1;
    const int expected = entry < 40 ? 0 : entry < 72 ? 44 : 100;
    EXPECT_EQ(gLvupTestBg1X[line], expected) << line;
    EXPECT_EQ(gLvupTestBg2X[line], expected) << line;
  }
}

}  // namespace level_up_screen_test
