// The small spell effects of a unit animation in a menu, drawn into the
// background and sprites a screen lends: kinds out of the table, the
// background's scroll by the unit's side, each kind's life and the map it
// clears, the processes the two pointers record, and kind 8's palettes.
#include "battleanim/mini_efx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/efx_display.h"
#include "battleanim/mini_unit_anim.h"
#include "data/efx_address_lists.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace mini_efx_test {

constexpr int kMiniEfxTestBg = 2;
constexpr uint16_t kMiniEfxTestBgTile = 0x200;
constexpr uint16_t kMiniEfxTestBgPalette = 12;
constexpr uint16_t kMiniEfxTestObjTile = 0x280;
constexpr uint16_t kMiniEfxTestObjPalette = 14;
constexpr uint16_t kMiniEfxTestFill = 0x1111;
constexpr uint16_t kMiniEfxTestDrawn =
    static_cast<uint16_t>(1 + kMiniEfxTestBgTile + (kMiniEfxTestBgPalette << 12));

// The first map each kind's background shows, and its kind-8 palettes.
constexpr uint32_t kMiniEfxTestFirstMaps[] = {0x08836874, 0x08833EA0, 0x08861808,
                                              0x0886A934, 0x08913CF8, 0x08907F90};
constexpr uint32_t kMiniEfxTestLiveMap = 0x088AFD98;  // stored plain
constexpr uint32_t kMiniEfxTestStonePalettes[] = {0x08907F30, 0x08907F50, 0x08907F70};

class MiniEfxTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    RomBuilder rom;
    rom.FillFreeWords(kAnimWordEnd);
    // 30 x 20 entries 1: small packed, so the next map's address stays free.
    std::vector<uint8_t> map;
    for (int i = 0; i < 600; ++i) {
      map.push_back(1);
      map.push_back(0);
    }
    const std::vector<uint8_t> packed = EncodeLz77(map);
    for (uint32_t at : kMiniEfxTestFirstMaps) rom.PutBytes(at, packed);
    rom.PutBytes(kMiniEfxTestLiveMap, map);
    for (size_t n = 0; n < std::size(kMiniEfxTestStonePalettes); ++n) {
      for (int i = 0; i < 16; ++i)
        rom.Put16(kMiniEfxTestStonePalettes[n] + 2 * i, static_cast<uint16_t>(0x101 * (n + 1)));
    }
    rom.Install();
    ProcSystemInit();
    ClearAllAnims();
    ClearMiniEfxPointers();
    for (BattleAnimEntry& entry : gBattleAnimEntries) entry = {};
    // The lists the start-up finder would fill: the first map each shows.
    std::fill(std::begin(gLightningBgMaps), std::end(gLightningBgMaps), 0);
    std::fill(std::begin(gMistyrainBgMaps), std::end(gMistyrainBgMaps), 0);
    std::fill(std::begin(gStoneBgMaps), std::end(gStoneBgMaps), 0);
    gLightningBgMaps[25] = kMiniEfxTestFirstMaps[2];
    gMistyrainBgMaps[0] = kMiniEfxTestFirstMaps[3];
    gStoneBgMaps[0] = kMiniEfxTestFirstMaps[5];
  }

  // A unit animation in a menu at (x, y) on the side, lending BG 2.
  void StartUnit(int kind, int side, int x = 100, int y = 80, int bgX = 0, int bgY = 0) {
    mini_ = {};
    mini_.x = static_cast<int16_t>(x);
    mini_.y = static_cast<int16_t>(y);
    mini_.characterPalette = -1;
    mini_.side = static_cast<uint16_t>(side);
    mini_.tileBase = 0x100;
    mini_.objPalette = 1;
    mini_.sheetBuffer = BattleSheetBuffer(side);
    mini_.paletteBuffer = reinterpret_cast<uint8_t*>(BattlePaletteBuffer(side));
    mini_.frameBuffer = BattleSpriteBuffer(side);
    mini_.scriptBuffer = BattleScriptBuffer(side);
    MiniEfxConfig& efx = mini_.efxConfig;
    efx.kind = static_cast<uint16_t>(kind);
    efx.bgX = static_cast<int16_t>(bgX);
    efx.bgY = static_cast<int16_t>(bgY);
    efx.bgTile = kMiniEfxTestBgTile;
    efx.bgPalette = kMiniEfxTestBgPalette;
    efx.objTile = kMiniEfxTestObjTile;
    efx.objPalette = kMiniEfxTestObjPalette;
    efx.bg = kMiniEfxTestBg;
    efx.bgMap = BgMapBuffer(kMiniEfxTestBg);
    efx.bgGfx = ConsoleAddress<uint8_t>(0x0200A300);
    efx.mapBuffer = ConsoleAddress<uint8_t>(0x0200C300);
    efx.objGfx = ConsoleAddress<uint8_t>(0x0200CB00);
    efx.hook = CountHook;
    hooks = 0;
    StartMiniUnitAnim(&mini_);
    ASSERT_NE(mini_.main, nullptr);
    FillBgMap(BgMapBuffer(kMiniEfxTestBg), kMiniEfxTestFill);
  }

  static void CountHook() { ++hooks; }

  // Processes other than the unit animation's own.
  static int EffectProcs() {
    int count = 0;
    for (const Proc& proc : gProcPool) {
      if (ProcIsLive(&proc) && !(proc.name && std::string(proc.name) == "ekrUnitMainMini")) ++count;
    }
    return count;
  }

  static std::string NameOf(const Proc* proc) { return proc && proc->name ? proc->name : ""; }

  static void Frame() {
    gVramTransferQueue.count = 0;
    ProcRunTree(gProcTreeRoots[3]);
  }

  static bool MapAll(uint16_t entry) {
    const uint16_t* map = BgMapBuffer(kMiniEfxTestBg);
    for (int i = 0; i < kBgMapEntries; ++i) {
      if (map[i] != entry) return false;
    }
    return true;
  }

  MiniUnitAnim mini_ = {};
  static inline int hooks = 0;
};

TEST_F(MiniEfxTest, KindsZeroAndPastTheTableStartNothing) {
  for (int kind : {0, 9, 0xFFFF}) {
    SCOPED_TRACE(kind);
    StartUnit(kind, 0);
    StartMiniEfxByIndex(mini_.main);
    StartMiniEfxByIndex(mini_.second);
    EXPECT_EQ(EffectProcs(), 0);
    EXPECT_EQ(MiniEfxMainProc(), nullptr);
    EXPECT_EQ(hooks, 0);
    EXPECT_TRUE(MapAll(kMiniEfxTestFill));
    EndMiniUnitAnim(&mini_);
  }
}

// The background is placed from the near-distance position of the unit's
// side: x 148 - x on the right, x - 92 on the left, less bgX; y 88 - (y + bgY).
TEST_F(MiniEfxTest, BackgroundScrollFollowsTheUnitsSide) {
  struct Case {
    int side, x, y, bgX, bgY;
    uint16_t scrollX, scrollY;
  } cases[] = {
      {1, 150, 80, 4, 5, 0xFFFA, 3},
      {0, 100, 80, -3, 5, 11, 3},
      {0, 92, 88, 0, 0, 0, 0},
      {1, 140, 70, 0, -2, 8, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " x " << c.x);
    StartUnit(1, c.side, c.x, c.y, c.bgX, c.bgY);
    StartMiniEfxByIndex(mini_.main);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[kMiniEfxTestBg].x, c.scrollX);
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[kMiniEfxTestBg].y, c.scrollY);
    EXPECT_EQ(hooks, 1) << "the screen's hook once the tiles are in";
    EndMiniEfxProc();
    EndMiniUnitAnim(&mini_);
  }
}

// Each kind from its start to the end of its last process: the frame its
// background first draws (plain or mirrored), the frame the last process
// ends, and the lent map cleared behind it.
TEST_F(MiniEfxTest, EachKindLivesItsTimeAndClearsItsMap) {
  struct Case {
    int kind;
    int firstDraw;  // -1: no background
    bool mirrored;
    int lastFrame;
    const char* recorded;
  } cases[] = {
      {1, 1, false, 51, "efxopFire"},
      {2, 1, true, 51, "efxopThunder"},
      {3, 1, false, 71, "efxopLiveBG"},
      {4, 1, true, 51, "efxopLightning"},
      {5, 1, true, 286, "efxopMistyrain"},
      {6, -1, false, 51, "efxopMyrrh"},
      {7, 25, false, 97, ""},
      {8, 63, false, 201, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    StartUnit(c.kind, 0);
    StartMiniEfxByIndex(mini_.main);
    // The two unnamed effects' processes carry no name of their own.
    if (*c.recorded) {
      EXPECT_EQ(NameOf(MiniEfxMainProc()), c.recorded);
    }
    EXPECT_NE(MiniEfxMainProc(), nullptr);
    int firstDraw = -1, lastFrame = -1;
    uint16_t drawn = 0;
    for (int frame = 1; frame <= 400 && lastFrame < 0; ++frame) {
      Frame();
      const uint16_t* map = BgMapBuffer(kMiniEfxTestBg);
      if (firstDraw < 0 && map[0] != kMiniEfxTestFill) {
        firstDraw = frame;
        drawn = c.mirrored ? map[29] : map[0];
      }
      if (EffectProcs() == 0) lastFrame = frame;
    }
    EXPECT_EQ(lastFrame, c.lastFrame);
    if (c.firstDraw < 0) {
      EXPECT_TRUE(MapAll(kMiniEfxTestFill)) << "no background: the map is left alone";
    } else {
      EXPECT_EQ(firstDraw, c.firstDraw);
      EXPECT_EQ(drawn, c.mirrored ? kMiniEfxTestDrawn ^ 0x400 : kMiniEfxTestDrawn);
      EXPECT_TRUE(MapAll(0)) << "cleared at the end";
    }
    EXPECT_EQ(MiniEfxMainProc(), nullptr);
    EXPECT_EQ(MiniEfxColourProc(), nullptr);
    for (const AnimInstance& anim : gAnimInstances) {
      EXPECT_TRUE(anim.state == 0 || &anim == mini_.main || &anim == mini_.second) << "sprites deleted";
    }
    EndMiniUnitAnim(&mini_);
  }
}

// Live records its background, not its main process; the colour processes
// of Live and Thunder forget themselves when they end, and the end calls
// then leave what still runs alone.
TEST_F(MiniEfxTest, RecordedProcessesForgetThemselves) {
  struct Case {
    int kind;
    const char* colour;
    int colourEnds;  // after this frame
  } cases[] = {{2, "efxopThunderBGCOL", 45}, {3, "efxopLiveBGCOL", 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    StartUnit(c.kind, 1);
    StartMiniEfxByIndex(mini_.main);
    EXPECT_EQ(NameOf(MiniEfxColourProc()), c.colour);
    EXPECT_EQ(MiniEfxColourProc()->tag, 10);
    for (int frame = 1; frame < c.colourEnds; ++frame) Frame();
    EXPECT_NE(MiniEfxColourProc(), nullptr);
    Frame();
    EXPECT_EQ(MiniEfxColourProc(), nullptr) << "the colours ran out";
    const int running = EffectProcs();
    ASSERT_GT(running, 0) << "the main process still runs";
    EndMiniEfx();
    if (c.kind == 3) {
      EXPECT_EQ(MiniEfxMainProc(), nullptr) << "the recorded background ended with its colours";
      EndMiniEfxProc();
    }
    EXPECT_EQ(EffectProcs(), running);
    EndMiniUnitAnim(&mini_);
  }
}

// Thunder fills columns 30-31 beside its mirrored maps: bgTile + 31 with
// the first map, bgTile + 80 with the second.
TEST_F(MiniEfxTest, ThunderFillsTheColumnsPastItsMaps) {
  StartUnit(2, 0);
  StartMiniEfxByIndex(mini_.main);
  const uint16_t* map = BgMapBuffer(kMiniEfxTestBg);
  const uint16_t bank = kMiniEfxTestBgPalette << 12;
  Frame();
  for (int row : {0, 19}) {
    EXPECT_EQ(map[row * 32 + 30], bank | (kMiniEfxTestBgTile + 31));
    EXPECT_EQ(map[row * 32 + 31], bank | (kMiniEfxTestBgTile + 31));
  }
  EXPECT_EQ(map[20 * 32 + 30], kMiniEfxTestFill) << "rows past 19 are left alone";
  for (int frame = 2; frame <= 5; ++frame) Frame();
  EXPECT_EQ(map[30], bank | (kMiniEfxTestBgTile + 80));
  EndMiniEfxProc();
  EndMiniUnitAnim(&mini_);
}

// Kind 8 loads its own palette into the lent bank at the start, and frame
// values 17 and 18 load theirs into BG palette bank 1 whatever the loan.
TEST_F(MiniEfxTest, KindEightLoadsBankOneAtSeventeenAndEighteen) {
  StartUnit(8, 0);
  gPaletteBuffer[kColorsPerPalette + 1] = 0;
  StartMiniEfxByIndex(mini_.main);
  std::vector<uint16_t> bankOne;
  for (int frame = 1; frame <= 140; ++frame) {
    Frame();
    if (frame == 63) {
      EXPECT_EQ(gPaletteBuffer[kMiniEfxTestBgPalette * kColorsPerPalette + 1], 0x101) << "its own palette";
    }
    if (frame == 130 || frame == 131 || frame == 135)
      bankOne.push_back(gPaletteBuffer[kColorsPerPalette + 1]);
  }
  EXPECT_EQ(bankOne, (std::vector<uint16_t>{0, 0x202, 0x303})) << "values 17 and 18 from frames 131 and 135";
  EndMiniUnitAnim(&mini_);
}

// Mistyrain's timeline (its counter 0 in the first frame): the first
// background at once, the sprite at 16, the second sprite at 75 in front
// (priority 20), the second background at 94, and the second sprite ended
// at 114; made on the placeholder, the sprite shows its three looks for
// 32, 11 and 22 frames and is deleted.
TEST_F(MiniEfxTest, MistyrainTimeline) {
  StartUnit(5, 1);
  std::vector<const ProcCommand*> scripts(kMaxProcs, nullptr);
  for (int i = 0; i < kMaxProcs; ++i) scripts[i] = gProcPool[i].scriptStart;
  StartMiniEfxByIndex(mini_.main);
  std::vector<std::string> trace;
  const AnimInstance* sprite = nullptr;
  const uint32_t* look = nullptr;
  bool obj2 = false;
  for (int frame = 1; frame <= 130; ++frame) {
    Frame();
    const int counter = frame - 1;
    bool obj2Now = false;
    for (int i = 0; i < kMaxProcs; ++i) {
      const Proc& proc = gProcPool[i];
      const ProcCommand* now = ProcIsLive(&proc) ? proc.scriptStart : nullptr;
      if (now && now != scripts[i] && NameOf(&proc) != "efxopMistyrain")
        trace.push_back(std::to_string(counter) + " " + NameOf(&proc));
      scripts[i] = now;
      obj2Now |= now && NameOf(&proc) == "efxopMistyrainOBJ2";
    }
    if (obj2 && !obj2Now) trace.push_back(std::to_string(counter) + " second sprite ended");
    obj2 = obj2Now;
    if (!sprite) {
      for (const AnimInstance& anim : gAnimInstances) {
        if (anim.state != 0 && &anim != mini_.main && &anim != mini_.second) sprite = &anim;
      }
    }
    if (sprite && sprite->state != 0 && sprite->loopStart != look) {
      look = sprite->loopStart;
      trace.push_back(std::to_string(counter) + " look");
    }
    if (sprite && sprite->state == 0 && look) {
      look = nullptr;
      trace.push_back(std::to_string(counter) + " sprite deleted");
    }
  }
  const std::vector<std::string> expected = {"0 efxopMistyrainBG",
                                             "16 efxopMistyrainOBJ",
                                             "16 look",
                                             "48 look",
                                             "59 look",

                                             "75 efxopMistyrainOBJ2",
                                             "81 sprite deleted",
                                             "94 efxopMistyrainBG",
                                             "114 second sprite ended"};
  EXPECT_EQ(trace, expected);
  EndMiniUnitAnim(&mini_);
}

}  // namespace mini_efx_test
