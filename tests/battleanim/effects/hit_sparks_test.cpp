// The hit sparks: which variant a blow plays, the critical spark's picture
// and palette frames, and the normal spark's flash, maps and live count.
#include "battleanim/effects/hit_sparks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_framework.h"
#include "battleanim/round_table.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace hit_sparks_test {

// Runs the critical and normal hit sparks against made-up graphics and checks what reaches the
// procs and the display shadows. The fixture writes tiles, palettes and maps at the table's ROM
// addresses, with the maps and palettes numbered so that the BG1 map and the palette buffer tell
// which one is showing. A test sets the previous round's flags or the distance where they matter,
// starts a spark, then steps frames and compares the numbers seen. Procs, effect flags and shadows
// are shared globals, so the tests that loop over cases reset the proc system before each start.
struct SparkRom {
  uint32_t tiles, palettes, nearMap, farMap;
  uint32_t normalMaps[10];
};
// The first index is 0 for critical and 1 for normal, the second 0 for plain and 1 for piercing.
// Critical sparks have one map per distance and no normalMaps; normal sparks have ten maps and
// hold 0 for nearMap and farMap, so SetUp must not write through those two.
constexpr SparkRom kSparkRoms[2][2] = {
    // critical plain, critical piercing
    {{0x0882764C, 0x0882872C, 0x0882892C, 0x08828DCC, {}},
     {0x0881016C, 0x08810E1C, 0x0881101C, 0x088112DC, {}}},
    // normal plain, normal piercing
    {{0x088293AC,
      0x08829774,
      0,
      0,
      {0x08829794, 0x08829860, 0x08829960, 0x08829A70, 0x08829B7C, 0x08829C80, 0x08829D6C, 0x08829E40,
       0x08829EFC, 0x08829FA4}},
     {0x088115CC,
      0x08811A6C,
      0,
      0,
      {0x08811A8C, 0x08811B58, 0x08811C64, 0x08811D8C, 0x08811EB0, 0x08811FD8, 0x088120F8, 0x088121F8,
       0x088122D8, 0x0881239C}}},
};

// A 32 x 32 map whose entries all name `tile` (palette bank 0).
std::vector<uint8_t> SparkMap(int tile) {
  // Entry n names tile + n % 30, so entry 0, the one FirstBg1Tile reads, names the tile itself.
  // The largest value SetUp produces is 25 + 29 = 54, which fits the low byte.
  std::vector<uint8_t> map(32 * 32 * 2);
  for (size_t i = 0; i < map.size(); i += 2) {
    map[i] = static_cast<uint8_t>(tile + i / 2 % 30);
    map[i + 1] = 0;
  }
  return EncodeLz77(map);
}

// A bank of 16 colours that names `v` in its first colour.
void SparkPutPalette(RomBuilder& rom, uint32_t address, int v) {
  // Bg1Palette turns the first colour back into v: bank 9 starts at 0x190, and (0x190 - 0x100) /
  // 16 is 9.
  for (int i = 0; i < 16; ++i) rom.Put16(address + 2 * i, static_cast<uint16_t>(0x100 + v * 16 + i));
}

class HitSparksTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    std::memset(&gEfxFlags, 0, sizeof gEfxFlags);
    left = &gAnimInstances[0];
    right = &gAnimInstances[1];
    *left = {};
    *right = {};
    right->control = kAnimControlRight;
    // With both sides in round 1, the previous round of the left side is entry 0 of the rounds
    // array and that of the right side entry 1.
    left->round = right->round = 1;
    gBattleAnimSlots[0] = left;
    gBattleAnimSlots[2] = right;
    for (int variant = 0; variant < 2; ++variant) {
      const SparkRom& critical = kSparkRoms[0][variant];
      rom.PutBytes(critical.tiles, EncodeLz77(std::vector<uint8_t>(8192, 0x11)));
      // Sixteen banks of 32 bytes take 0x200 bytes and end exactly where the near map starts:
      // 0x0882872C + 0x200 = 0x0882892C.
      for (int v = 0; v < 16; ++v) SparkPutPalette(rom, critical.palettes + 32 * v, v);
      rom.PutBytes(critical.nearMap, SparkMap(1));
      rom.PutBytes(critical.farMap, SparkMap(2));
      const SparkRom& normal = kSparkRoms[1][variant];
      rom.PutBytes(normal.tiles, EncodeLz77(std::vector<uint8_t>(8192, 0x22)));
      SparkPutPalette(rom, normal.palettes, 0);
      // Map v starts at tile 16 + v, so the first entry alone tells the ten maps apart.
      for (int v = 0; v < 10; ++v) rom.PutBytes(normal.normalMaps[v], SparkMap(16 + v));
    }
    rom.Install();
  }

  void Frame() {
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[0]);
  }

  // Names of the live procs of a tree, oldest first.
  std::vector<std::string> TreeNames(int tree) const {
    // Walks the pool in slot order and keeps direct children of the tree's root; a proc nested
    // under another proc is left out.
    std::vector<std::string> names;
    for (const Proc& proc : gProcPool) {
      if (!ProcIsLive(&proc) || proc.parent != ProcTree(tree)) continue;
      names.push_back(proc.name ? proc.name : "?");
    }
    return names;
  }
  bool TreeHas(int tree, const std::string& name) const {
    for (const std::string& live : TreeNames(tree)) {
      if (live == name) return true;
    }
    return false;
  }
  // The tile of the BG1 map's first entry, without palette and flips; 0 for
  // an empty map.
  int FirstBg1Tile() const { return BgMapBuffer(1)[0] & 0x3FF; }
  // Colour 16 is the first one of bank 1. A value below 0x100 cannot come from SparkPutPalette and
  // gives -1.
  int Bg1Palette() const { return gPaletteBuffer[16] >= 0x100 ? (gPaletteBuffer[16] - 0x100) / 16 : -1; }

  RomBuilder rom;
  AnimInstance* left = nullptr;
  AnimInstance* right = nullptr;
};

struct SparkVariantCase {
  const char* name;
  bool critical;
  uint16_t leftFlags, rightFlags;  // previous round of each side
  const char* expected;
};

// The critical start takes the target and the normal start the striker, yet the left side strikes
// in both, so only leftFlags may change the variant.
TEST_F(HitSparksTest, PiercingSparkFollowsTheStrikersPreviousRound) {
  // The left side strikes the right one.
  const SparkVariantCase cases[] = {
      {"critical, striker pierced", true, kRoundPierce, 0, "efxPierceCriticalEffect"},
      {"critical, plain", true, 0, 0, "efxCriticalEffect"},
      {"critical, only the target's round pierced", true, 0, kRoundPierce, "efxCriticalEffect"},
      {"critical, other flags", true, kRoundLethal | kRoundShielded, 0, "efxCriticalEffect"},
      {"normal, striker pierced", false, kRoundPierce, 0, "efxPierceNormalEffect"},
      {"normal, plain", false, 0, kRoundPierce, "efxNormalEffect"},
  };
  for (const SparkVariantCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gBattleAnimSetup.rounds[0] = static_cast<uint16_t>(c.leftFlags | 2);  // entry 2 x (round - 1) + side
    gBattleAnimSetup.rounds[1] = static_cast<uint16_t>(c.rightFlags | 6);
    if (c.critical) {
      StartCriticalHitEffect(right);  // the target
    } else {
      StartNormalHitEffect(left);  // the striker
    }
    // No frame has run yet: the start call itself must put exactly one proc in tree 3.
    EXPECT_EQ(TreeNames(3), std::vector<std::string>{c.expected});
  }
}

// From frame 2 on, the plain spark shows bank k - 2 in frame k, reaching bank 15 in frame 17. The
// piercing one stops at bank 11 and holds banks 0, 8, 9 and 10 for two frames each. Frame 18 still
// shows the last bank although the map is cleared by then.
TEST_F(HitSparksTest, CriticalSparkStepsItsPaletteFramesUnderOnePicture) {
  const struct {
    const char* name;
    uint16_t flags;
    std::vector<int> palettes;  // from the second frame on
  } cases[] = {
      {"plain", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}},
      {"piercing", kRoundPierce, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 9, 10, 10, 11, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // Empties the map, so the tile seen after frame 1 must come from this case's spark.
    FillBgMap(BgMapBuffer(1), 0);
    gBattleAnimSetup.rounds[0] = static_cast<uint16_t>(c.flags | 2);
    gBattleAnimSetup.state.distanceMode = kDistanceFar;
    StartCriticalHitEffect(right);
    Frame();  // the main proc's first frame starts the picture and its colours
    // Map entries are expected 0x100 tiles up, so the far map reads 0x102 here; the near map would
    // read 0x101.
    EXPECT_EQ(FirstBg1Tile(), (2 + 0x100) & 0x3FF) << "the far map, right side unmirrored";
    EXPECT_EQ(Bg1Palette(), 0);
    // Bits 6 and 7 select the blend effect: 0x40 is alpha blending, 0 is none.
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0x40);
    std::vector<int> palettes;
    for (int frame = 2; frame <= 18; ++frame) {
      Frame();
      palettes.push_back(Bg1Palette());
      if (frame == 17) {
        EXPECT_FALSE(TreeHas(3, c.flags ? "efxPierceCriticalEffect" : "efxCriticalEffect"));
      }
    }
    EXPECT_EQ(palettes, c.palettes);
    // The BG layer's 17th frame clears the picture and the blend.
    EXPECT_EQ(FirstBg1Tile(), 0);
    EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0);
    EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  }
}

TEST_F(HitSparksTest, NormalSparkFlashesThenShowsItsMapsOnTheTarget) {
  gBattleAnimSetup.state.distanceMode = kDistanceMiddle;
  StartNormalHitEffect(left);
  Frame();
  EXPECT_TRUE(TreeHas(0, "efxFlashBG"));
  Frame();
  Frame();
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u);
  Frame();  // the fourth frame starts the layer on the right-side target
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  // 232 is -24 modulo 256, the mirror of the 24 expected for a target on the left.
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].x, 232);
  std::vector<int> tiles;
  // The tile is stored before the count is tested again, so the frame that ends the layer adds the
  // cleared map as the last entry. The limit of 40 stops the loop if the layer never ends.
  for (int frame = 5; frame <= 40 && gEfxFlags.efxLiveSubProcs; ++frame) {
    Frame();
    tiles.push_back(FirstBg1Tile());
  }
  std::vector<int> expected;
  for (int v = 0; v < 10; ++v) {
    // Maps 0 to 5 last two frames and maps 6 to 9 one, 16 frames together, so the clearing frame
    // is frame 21.
    for (int k = 0; k < (v < 6 ? 2 : 1); ++k) expected.push_back((16 + v + 0x100) & 0x3FF);
  }
  expected.push_back(0);  // the end clears the map
  EXPECT_EQ(tiles, expected);
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0);
  EXPECT_FALSE(TreeHas(3, "efxNormalEffectBG"));
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(TreeNames(3), std::vector<std::string>{});
}

TEST_F(HitSparksTest, NormalSparkOnTheLeftScrollsTo24AndNearKeepsTheScroll) {
  for (int mode : {kDistanceNear, kDistanceFar}) {
    ProcSystemInit();
    // 7 differs from both expected values, so a scroll left over from before the start would fail.
    SetBgScroll(1, 7, 7);
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(mode);
    StartNormalHitEffect(right);
    for (int frame = 0; frame < 4; ++frame) Frame();
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].x, mode == kDistanceNear ? 0 : 24) << mode;
  }
}

TEST_F(HitSparksTest, NormalSparkLayerEndedEarlyGivesItsCountBackOnce) {
  // Starting from 2 shows that the layer adds and removes one instead of setting the count.
  gEfxFlags.efxLiveSubProcs = 2;  // layers of another effect
  StartNormalHitEffect(left);
  for (int frame = 0; frame < 4; ++frame) Frame();
  ASSERT_EQ(gEfxFlags.efxLiveSubProcs, 3u);
  for (Proc& proc : gProcPool) {
    if (ProcIsLive(&proc) && proc.name && std::string(proc.name) == "efxNormalEffectBG") ProcTerminate(&proc);
  }
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 2u);
  // The main proc runs on well past the layer's usual end; a second decrement would leave 1.
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 2u);
}

}  // namespace hit_sparks_test
