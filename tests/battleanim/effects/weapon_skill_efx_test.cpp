// The unit effects that animation commands start, on synthetic battles: the
// special weapon's glow once per side, the dust's palette by terrain, the
// chill's colours and the mantle standing in for the unit.
#include "battleanim/effects/weapon_skill_efx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "data/weapon_skill_efx_rows.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "rules/battle_unit.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace weapon_skill_efx_test {

constexpr uint32_t kSandyDust = 0x08831C84;
constexpr uint32_t kGreyDust = 0x08831C64;
constexpr uint32_t kPlainDust = 0x08831C44;
constexpr int kSpecialWeapon = 62;
constexpr int kPlainWeapon = 1;

int WeaponSkillEfxFreeAnims() {
  int free = 0;
  for (const AnimInstance& anim : gAnimInstances) free += anim.state == 0;
  return free;
}

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(r | (g << 5) | (b << 10)); }

class SpecialWeaponEfxTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Each dust palette and the chill's first palette frame in colours of
    // their own.
    for (int i = 0; i < kColorsPerPalette; ++i) {
      runner.Rom().Put16(kSandyDust + 2 * i, Rgb(20, 15, 5));
      runner.Rom().Put16(kGreyDust + 2 * i, Rgb(12, 12, 12));
      runner.Rom().Put16(kPlainDust + 2 * i, Rgb(5, 25, 5));
      runner.Rom().Put16(kChillPaletteStrip + 2 * i, kChillSource[i % 4]);
    }
    runner.Install();
    ProcSystemInit();
    ClearAllAnims();
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    ClearSideEfxStates();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gSideOverlayAnims[0] = gSideOverlayAnims[1] = nullptr;
    EffectRunner::PlaceBattleSides(0);
    gBattleAnimSetup.leftUnit = &units[0];
    gBattleAnimSetup.rightUnit = &units[1];
  }

  static AnimInstance* Side(int side) { return gBattleAnimSlots[2 * side]; }
  static bool Released(int side) {
    return (gBattleAnimSlots[2 * side]->roundState & kRoundStateActionDone) &&
           (gBattleAnimSlots[2 * side + 1]->roundState & kRoundStateActionDone);
  }
  // Frames until the side is released; -1 when it is not within `cap`.
  static int FramesToRelease(int side, int cap) {
    for (int frame = 1; frame <= cap; ++frame) {
      EffectRunner::BattleFrame();
      if (Released(side)) return frame;
    }
    return -1;
  }

  static constexpr uint16_t kChillSource[4] = {0x7FFF, 0x03E0, 0x001F | (31 << 10), 0x000A};
  BattleUnit units[2] = {};
  EffectRunner runner;
};

// The glow shows the first time a side strikes with a special weapon; its
// command waits for it (70 frames). A later strike, or a plain weapon, lets
// the command go on at once; each side has its own first time.
TEST_F(SpecialWeaponEfxTest, GlowShowsOncePerSide) {
  struct GlowCase {
    const char* name;
    int side;
    int weapon;
    int shownBefore;   // efxSpecialWeaponShown of the side before the start
    int releaseFrame;  // 0: at once
  };
  const GlowCase cases[] = {
      {"first special strike, left", 0, kSpecialWeapon, 0, 70},
      {"first special strike, right", 1, kSpecialWeapon, 0, 70},
      {"second special strike", 0, kSpecialWeapon, 1, 0},
      {"plain weapon", 1, kPlainWeapon, 0, 0},
  };
  for (const GlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    units[c.side].weaponBefore = static_cast<uint16_t>(c.weapon);
    gEfxFlags.efxSpecialWeaponShown[c.side] = static_cast<uint16_t>(c.shownBefore);
    gEfxFlags.efxSpecialWeaponShown[1 - c.side] = 1;  // the other side's glow changes nothing here
    StartSpecialWeaponEffect(Side(c.side));
    EXPECT_EQ(gEfxFlags.efxSpecialWeaponShown[c.side], 1);
    if (c.releaseFrame == 0) {
      EXPECT_TRUE(Released(c.side));
      continue;
    }
    EXPECT_FALSE(Released(c.side));
    EXPECT_EQ(FramesToRelease(c.side, 200), c.releaseFrame);
    EXPECT_FALSE(Released(1 - c.side));
    for (int frame = 0; frame < 10; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "the glow's background holds no layer count";
  }
  // Both sides, in turn: the right side still gets its own glow after the left one's.
  SetUp();
  units[0].weaponBefore = units[1].weaponBefore = kSpecialWeapon;
  StartSpecialWeaponEffect(Side(0));
  EXPECT_EQ(FramesToRelease(0, 200), 70);
  StartSpecialWeaponEffect(Side(0));
  EXPECT_TRUE(Released(0));
  StartSpecialWeaponEffect(Side(1));
  EXPECT_FALSE(Released(1));
}

// The glow's picture stretches from its 20th frame: BG1's per-line table
// grows from flat over 40 frames, each line clamped so the picture never
// folds past the screen's middle; lines from 120 on stay 0.
TEST_F(SpecialWeaponEfxTest, GlowStretchGrowsIntoItsClampedProfile) {
  units[1].weaponBefore = kSpecialWeapon;
  const int freeProcs = ProcFreeCount();
  StartSpecialWeaponEffect(Side(1));
  auto shown = [] { return gRasterLineTables.a.buffers[gRasterLineTables.a.displayed]; };
  // Every frame is a finished one, so the blank shows what was just written.
  auto frame = [] {
    frameDone = 1;
    EffectRunner::BattleFrame();
  };
  int firstFrame = 0;
  for (int n = 1; n <= 40 && !firstFrame; ++n) {
    frame();
    if (shown()[58] != 0) firstFrame = n;
  }
  // The first non-zero scale is a fortieth of the whole: line 58's -4 and
  // line 61's 4 become -7 and 6 (rounded down), the clamps not yet reached.
  ASSERT_GT(firstFrame, 20);
  EXPECT_EQ(shown()[58], -7);
  EXPECT_EQ(shown()[61], 6);
  EXPECT_EQ(shown()[0], -136) << "clamped at j - 136";
  for (int n = 0; n < 45; ++n) frame();
  for (int buffer = 0; buffer < 2; ++buffer) {
    const int16_t* lines = gRasterLineTables.a.buffers[buffer];
    for (int j = 0; j < kRasterLines; ++j) {
      const int want = j < 59 ? j - 136 : (j <= 60 || j >= 120) ? 0 : 136 - j;
      ASSERT_EQ(lines[j], want) << "buffer " << buffer << " line " << j;
    }
  }
  for (int n = 0; n < 20; ++n) frame();
  EXPECT_EQ(ProcFreeCount(), freeProcs) << "the stretch procs and the per-line proc ended";
}

// A cast glow, dust or slash asked for while another layer runs starts
// nothing; otherwise it takes one layer until it is over.
TEST_F(SpecialWeaponEfxTest, LayeredEffectsSkipWhileLayersLive) {
  struct LayerCase {
    const char* name;
    void (*start)(AnimInstance*);
    int frames;  // the layer's count is back by then
  };
  const LayerCase cases[] = {
      {"cast glow", [](AnimInstance* anim) { StartMagfcastEffect(anim, 0); }, 120},
      {"dust", [](AnimInstance* anim) { StartSunakemuriEffect(anim, 1); }, 30},
      {"slash", StartHurtmutEffect, 120},
      {"ground dust", StartLokmsunaEffect, 30},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int freeProcs = ProcFreeCount();
    gEfxFlags.efxLiveSubProcs = 1;
    c.start(Side(0));
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
    EXPECT_EQ(ProcFreeCount(), freeProcs) << "nothing started";
    gEfxFlags.efxLiveSubProcs = 0;
    c.start(Side(0));
    EffectRunner::BattleFrame();
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
    for (int frame = 0; frame < c.frames; ++frame) EffectRunner::BattleFrame();
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
    EXPECT_EQ(ProcFreeCount(), freeProcs) << "every proc ended";
  }
}

// The cast glow and Fimbulvetr's background put BG1 at their side's scroll
// again every frame in distance modes 1 to 4 (24 for a layer on the left,
// 232 on the right), whatever moved it meanwhile; in mode 0 they leave it.
TEST_F(SpecialWeaponEfxTest, SideScrolledBackgroundsKeepTheirScrollEveryFrame) {
  struct ScrollCase {
    const char* name;
    const char* layer;
    int mode;
    int side;  // of the layer's owner
  };
  const ScrollCase cases[] = {
      {"cast glow, left", "efxMagfcastBG", 1, 0},     {"cast glow, right", "efxMagfcastBG", 2, 1},
      {"cast glow, near", "efxMagfcastBG", 0, 1},     {"Fimbulvetr, left", "efxFimbulvetrBG", 3, 0},
      {"Fimbulvetr, right", "efxFimbulvetrBG", 1, 1}, {"Fimbulvetr, near", "efxFimbulvetrBG", 0, 0},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (std::string(c.layer) == "efxMagfcastBG") {
      EffectRunner::PlaceBattleSides(c.mode);
      StartMagfcastEffect(Side(c.side), 0);
    } else {
      runner.Begin({.index = 27, .distanceMode = c.mode, .casterSide = 1 - c.side});
    }
    auto live = [&c] {
      for (const Proc& proc : gProcPool)
        if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == c.layer) return true;
      return false;
    };
    int frames = 0;
    while (!live() && frames < 200) EffectRunner::BattleFrame(), ++frames;
    ASSERT_TRUE(live());
    EffectRunner::BattleFrame();
    for (int frame = 0; frame < 3; ++frame) {
      SetBgScroll(1, 5, 9);
      EffectRunner::BattleFrame();
      ASSERT_TRUE(live());
      EXPECT_EQ(GetBgScrollWord(1), c.mode == 0 ? 5 : (c.side ? 232 : 24));
      EXPECT_EQ(GetBgScrollY(1), c.mode == 0 ? 9 : 0);
    }
  }
}

TEST_F(SpecialWeaponEfxTest, DustPaletteFollowsTheTerrain) {
  struct DustCase {
    int terrain;
    bool nearEdge;
    uint32_t palette;
  };
  constexpr DustCase kCases[] = {
      {6, false, kSandyDust},  {33, false, kSandyDust}, {62, false, kSandyDust}, {16, false, kGreyDust},
      {60, false, kGreyDust},  {20, true, kPlainDust},  {20, false, kGreyDust},  {44, false, 0},
      {46, false, 0},          {53, false, 0},          {1, false, kPlainDust},  {10, false, kPlainDust},
      {64, false, kPlainDust}, {0, false, 0},           {65, false, 0},          {-1, false, 0},
  };
  for (const DustCase& c : kCases) {
    EXPECT_EQ(SunakemuriPaletteFor(c.terrain, c.nearEdge), c.palette) << c.terrain << " " << c.nearEdge;
  }
  // Through the start: the sprite palette bank gets the terrain's colours,
  // and on terrain 44 keeps what it held.
  struct BankCase {
    int terrain;
    uint16_t colour;
  };
  const BankCase banks[] = {{6, Rgb(20, 15, 5)}, {16, Rgb(12, 12, 12)}, {3, Rgb(5, 25, 5)}, {44, 0x1234}};
  for (const BankCase& c : banks) {
    SCOPED_TRACE(c.terrain);
    SetUp();
    const int first = (kFirstSpritePalette + CurrentEfxResources().objPalette) * kColorsPerPalette;
    gPaletteBuffer[first + 3] = 0x1234;
    gBattleAnimSetup.gauge.terrainId[1] = static_cast<int16_t>(c.terrain);
    StartSunakemuriEffect(Side(1), 0);
    EXPECT_EQ(gPaletteBuffer[first + 3], c.colour);
  }
}

TEST_F(SpecialWeaponEfxTest, ChillTurnsRedIntoBlue) {
  struct ChillCase {
    uint16_t from, to;
  };
  const ChillCase cases[] = {
      {Rgb(31, 10, 5), Rgb(19, 10, 23)}, {Rgb(5, 31, 31), Rgb(0, 31, 0)},    {Rgb(10, 0, 0), Rgb(0, 0, 2)},
      {Rgb(12, 7, 9), Rgb(0, 7, 4)},     {Rgb(31, 31, 31), Rgb(19, 31, 23)},
  };
  for (const ChillCase& c : cases) EXPECT_EQ(ChillColour(c.from), c.to) << std::hex << c.from;

  // On the struck side: the palette layer loads frame 0 turned into the BG bank.
  uint16_t turned[kColorsPerPalette];
  ASSERT_TRUE(ChillPaletteFrame(0, turned));
  EXPECT_EQ(turned[1], ChillColour(kChillSource[1]));
  StartChillEffect(Side(1));
  const int first = CurrentEfxResources().bgPalette * kColorsPerPalette;
  // Checked before the black flash of its third frame darkens the screen.
  for (int frame = 0; frame < 2; ++frame) EffectRunner::BattleFrame();
  for (int i = 0; i < kColorsPerPalette; ++i) {
    EXPECT_EQ(gPaletteBuffer[first + i], ChillColour(kChillSource[i % 4])) << i;
  }
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u) << "the chill's background";
  for (int frame = 0; frame < 40; ++frame) EffectRunner::BattleFrame();
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
}

// The mantle and the chill animation stand in for the unit: the side's own
// instances are hidden, the overlay follows the unit's x, and when it is
// over the side shows again and the overlay is gone.
TEST_F(SpecialWeaponEfxTest, OverlayHidesAndRestoresTheSide) {
  for (int chill : {0, 1}) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (chill ? "chill" : "mantle") << " side " << side);
      SetUp();
      const int freeProcs = ProcFreeCount();
      AnimInstance* anim = Side(side);
      if (chill) {
        StartChillAnime(anim, 1);
      } else {
        StartMantBatabata(anim);
      }
      AnimInstance* overlay = gSideOverlayAnims[side];
      ASSERT_NE(overlay, nullptr);
      EXPECT_EQ(overlay->priority, 100);
      EXPECT_EQ(overlay->oamBase & 0xF3FF, side ? 0x9300 : 0x7200);
      EXPECT_EQ(gSideOverlayAnims[1 - side], nullptr);
      for (int layer = 0; layer < 2; ++layer) {
        EXPECT_TRUE(gBattleAnimSlots[2 * side + layer]->state & kAnimStateHidden);
        EXPECT_FALSE(gBattleAnimSlots[2 * (1 - side) + layer]->state & kAnimStateHidden);
      }
      anim->x = 77;
      EffectRunner::BattleFrame();
      EXPECT_EQ(overlay->x, 77);
      if (!chill) {
        for (int frame = 0; frame < 30; ++frame) EffectRunner::BattleFrame();
        EXPECT_EQ(gSideOverlayAnims[side], overlay) << "held until the strike is over";
        anim->roundState |= 0xC;
      }
      for (int frame = 0; frame < 25; ++frame) EffectRunner::BattleFrame();
      EXPECT_EQ(gSideOverlayAnims[side], nullptr);
      EXPECT_EQ(overlay->state, 0) << "the overlay sprite is deleted";
      for (int layer = 0; layer < 2; ++layer) {
        EXPECT_FALSE(gBattleAnimSlots[2 * side + layer]->state & kAnimStateHidden);
      }
      EXPECT_EQ(Released(side), chill == 1) << "only the chill animation holds a command";
      EXPECT_EQ(ProcFreeCount(), freeProcs);
    }
  }
}

// The glow no command starts: from its 17th frame its background, drawn
// between the windows and the platforms, holds a layer for 73 frames and
// then puts the priorities back in their battle order; the effect ends at
// its 100th frame.
TEST_F(SpecialWeaponEfxTest, MagdhisGlowLayerAndPriorities) {
  const int freeProcs = ProcFreeCount();
  runner.TakeSounds();
  StartMagdhisEffect(Side(0));
  std::vector<int> sounds;
  int layerFrames = 0, firstLayerFrame = -1, endFrame = -1;
  for (int frame = 1; frame <= 120; ++frame) {
    ClearSoundPlayedFlag();
    EffectRunner::BattleFrame();
    for (int id : runner.TakeSounds()) sounds.push_back(frame * 1000 + id);
    if (gEfxFlags.efxLiveSubProcs == 1) {
      if (firstLayerFrame < 0) {
        firstLayerFrame = frame;
        EXPECT_EQ(GetBgPriority(0), 0);
        EXPECT_EQ(GetBgPriority(1), 2);
        EXPECT_EQ(GetBgPriority(2), 1);
        EXPECT_EQ(GetBgPriority(3), 3);
        EXPECT_EQ(GetBgScrollWord(1) & 0x1FF, 16u);
      }
      ++layerFrames;
    }
    if (endFrame < 0 && ProcFreeCount() == freeProcs) endFrame = frame;
  }
  // Started in frame 17, the layer steps in frames 18 to 90 and gives its
  // count back in 91.
  EXPECT_EQ(firstLayerFrame, 17);
  EXPECT_EQ(layerFrames, 1 + 73);
  EXPECT_EQ(sounds, std::vector<int>{17 * 1000 + 320});
  EXPECT_EQ(endFrame, 100);
  EXPECT_EQ(GetBgPriority(0), 0);
  EXPECT_EQ(GetBgPriority(1), 1);
  EXPECT_EQ(GetBgPriority(2), 3);
  EXPECT_EQ(GetBgPriority(3), 2);
}

// The song's and the dance's sprites: their sound at once, the song's again
// at its 24th frame; 40 and 25 frames long.
TEST_F(SpecialWeaponEfxTest, SongAndDanceSprites) {
  struct SongCase {
    const char* name;
    void (*start)(AnimInstance*);
    std::vector<int> sounds;  // frame * 1000 + id
    int frames;
  };
  const SongCase cases[] = {
      {"song", StartSongObj, {238, 24 * 1000 + 238}, 40},
      {"dance", StartDanceObj, {225}, 25},
  };
  for (const SongCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int freeAnims = WeaponSkillEfxFreeAnims();
    runner.TakeSounds();
    ClearSoundPlayedFlag();
    c.start(Side(1));
    std::vector<int> sounds;
    for (int id : runner.TakeSounds()) sounds.push_back(id);
    EXPECT_EQ(WeaponSkillEfxFreeAnims(), freeAnims - 1);
    int gone = -1;
    for (int frame = 1; frame <= 60 && gone < 0; ++frame) {
      ClearSoundPlayedFlag();
      EffectRunner::BattleFrame();
      for (int id : runner.TakeSounds()) sounds.push_back(frame * 1000 + id);
      if (WeaponSkillEfxFreeAnims() == freeAnims) gone = frame;
    }
    EXPECT_EQ(sounds, c.sounds);
    EXPECT_EQ(gone, c.frames);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "they hold no layer count";
  }
}

}  // namespace weapon_skill_efx_test
