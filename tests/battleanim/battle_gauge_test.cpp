// The battle gauge frame by frame on a synthetic ROM: every sprite list is
// one square sprite, every digit glyph and bar segment a tile whose bytes
// name it, so the sprites drawn and the tiles uploaded show what the gauge
// chose.
#include "battleanim/battle_gauge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_framework.h"
#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace battle_gauge_test {

constexpr uint32_t kGaugeTestGlyphs = 0x08A431A4;
constexpr uint32_t kGaugeTestSegments = 0x08A433C4;
constexpr uint32_t kGaugeTestBarPalettes = 0x08A435C4;
constexpr uint32_t kGaugeTestAbove80Palette = 0x08A43744;
constexpr uint32_t kGaugeTestLists[] = {0x087DBCA8, 0x087DBC6C, 0x087DBCC0,
                                        0x087DBD38, 0x087DBD8C, 0x087DBDE0};
constexpr uint32_t kGaugeTestArrowLists[] = {0x087DBDF8, 0x087DBE10, 0x087DBE28,
                                             0x087DBE40, 0x087DBE58, 0x087DBE70};

struct GaugeTestSprite {
  int palette;
  int tile;
  int x;
  int y;
  bool operator==(const GaugeTestSprite&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GaugeTestSprite& s) {
  return out << "{" << s.palette << ", " << s.tile << ", " << s.x << ", " << s.y << "}";
}

class BattleGaugeTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gEfxFlags = {};
    gLowerWindowOffsetX = 0;
    gLowerWindowOffsetY = 0;
    SplitSpriteBuffer(0);
    UploadSpriteTail();
    for (int glyph = 0; glyph < 13; ++glyph) {
      const std::vector<uint8_t> tile(32, static_cast<uint8_t>(0x10 + glyph));
      rom.PutBytes(kGaugeTestGlyphs + 32u * glyph, tile);
    }
    for (int code = 0; code < 16; ++code) {
      const std::vector<uint8_t> tile(32, static_cast<uint8_t>(0x40 + code));
      rom.PutBytes(kGaugeTestSegments + 32u * code, tile);
    }
    for (int faction = 0; faction < 4; ++faction) {
      const std::vector<uint8_t> colours(32, static_cast<uint8_t>(faction + 1));
      rom.PutBytes(kGaugeTestBarPalettes + 32u * faction, colours);
    }
    rom.PutBytes(kGaugeTestAbove80Palette, std::vector<uint8_t>(32, 0x77));
    for (uint32_t list : kGaugeTestLists) AnimSpriteListWriter().Square(0, 0, 0, 0).PlaceAt(rom, list);
    // The arrows' lists are told apart by the tile they add.
    for (int n = 0; n < 6; ++n) {
      AnimSpriteListWriter()
          .Square(0, static_cast<uint16_t>(n + 1), 0, 0)
          .PlaceAt(rom, kGaugeTestArrowLists[n]);
    }
    rom.Install();
    GaugeNumbers& numbers = gBattleAnimSetup.gauge;
    for (int side = 0; side < 2; ++side) {
      gBattleAnimSetup.sideAnimated[side] = 1;
      numbers.currentHp[side] = 20;
      numbers.maxHp[side] = 30;
      numbers.hitChance[side] = numbers.damageValue[side] = numbers.critChance[side] = kNoShownNumber;
    }
  }
  void TearDown() override {
    EndEkrGauge();
    ConsoleTest::TearDown();
  }

  static void Frame() {
    UploadSpriteTail();
    ProcRunTree(gProcTreeRoots[1]);
    RunVramTransferQueue();
  }
  static std::vector<GaugeTestSprite> Drawn() {
    std::vector<GaugeTestSprite> drawn;
    for (const SpriteEntry* e = ShadowSpriteTable(); e < gSpriteWritePosition; ++e) {
      drawn.push_back({e->attr2 >> 12, e->attr2 & 0x3FF, e->attr1 & 0x1FF, e->attr0 & 0xFF});
    }
    return drawn;
  }
  // The first byte of an OBJ tile: which glyph or segment was uploaded there.
  static int TileTag(int tile) {
    return *ConsoleAddress<uint8_t>(ObjTileAddress(static_cast<uint32_t>(tile)));
  }
  static std::vector<int> BarRow(int row) {
    std::vector<int> codes;
    for (int k = 0; k < 11; ++k) codes.push_back(TileTag(384 + 16 * row + k) - 0x40);
    return codes;
  }
  static EkrGaugeProc& Gauge() { return *ProcUserArea<EkrGaugeProc>(gEkrGaugeProc); }

  RomBuilder rom;
};

TEST(BattleGaugeGlyphTest, NumbersSplitIntoGlyphs) {
  struct Case {
    int value;
    std::vector<int> stat;  // hundreds, tens, units
    std::vector<int> hp;    // tens, units
  };
  const Case cases[] = {
      {-1, {11, 10, 10}, {11, 0}},  // no value; an HP below 0 shows 0
      {0, {11, 11, 0}, {11, 0}},   {5, {11, 11, 5}, {11, 5}},  {50, {11, 5, 0}, {5, 0}},
      {80, {11, 8, 0}, {8, 0}},    {81, {11, 8, 1}, {12, 12}}, {105, {1, 0, 5}, {12, 12}},
  };
  for (const Case& c : cases) {
    uint8_t stat[3], hp[2];
    SplitGaugeStatGlyphs(c.value, stat);
    SplitGaugeHpGlyphs(c.value, hp);
    EXPECT_EQ((std::vector<int>{stat[0], stat[1], stat[2]}), c.stat) << c.value;
    EXPECT_EQ((std::vector<int>{hp[0], hp[1]}), c.hp) << c.value;
  }
}

TEST_F(BattleGaugeTest, HpDigitsAndTheirPaletteFollowTheShownHp) {
  gBattleAnimSetup.gauge.currentHp[0] = 81;
  gBattleAnimSetup.gauge.maxHp[0] = 90;
  gBattleAnimSetup.gauge.currentHp[1] = 0;
  gBattleAnimSetup.factionPalette[1] = 2;
  StartEkrGauge();
  EXPECT_EQ(gPaletteBuffer[(16 + 11) * 16], 0x7777) << "above 80 HP the special colours, from the start";
  EXPECT_EQ(gPaletteBuffer[(16 + 12) * 16], 0x0303) << "the faction's colours";
  Frame();
  EXPECT_EQ(TileTag(462) - 0x10, 12);
  EXPECT_EQ(TileTag(463) - 0x10, 12);
  EXPECT_EQ(TileTag(494) - 0x10, 11) << "HP 0: a blank tens place";
  EXPECT_EQ(TileTag(495) - 0x10, 0);
  EXPECT_EQ(BarRow(3), (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 11, 15, 15, 15})) << "HP 0: empty cells";
}

// The 14 elements in their order, with two bar rows for a maximum above 40.
TEST_F(BattleGaugeTest, SpritesOfBothPanelsWithTwoRowsAboveFortyMaximumHp) {
  gBattleAnimSetup.gauge.maxHp[0] = 41;
  gBattleAnimSetup.gauge.triangleValue[0] = 1;
  gBattleAnimSetup.gauge.triangleValue[1] = -1;
  StartEkrGauge();
  SetEkrGaugePosition(0, 3);  // the windows' y rounds down to whole tiles
  Frame();
  const std::vector<GaugeTestSprite> expected = {
      {11, 462, 9, 145},  {12, 494, 129, 145}, {11, 0, 29, 142},    {11, 0x20, 29, 149}, {12, 0x30, 149, 145},
      {11, 464, 18, 112}, {11, 448, 101, 120}, {12, 496, 216, 112}, {12, 448, 135, 120}, {0, 459, 54, 121},
      {13, 476, 44, 121}, {0, 462, 133, 121},  {14, 478, 123, 121},
  };
  EXPECT_EQ(Drawn(), expected);
}

// While a side's HP drains its number is drawn from a copy of its list
// scaled to twice the height, affine and double-size, 8 pixels further left
// and up; a filling or idle side's number is drawn as it is.
TEST_F(BattleGaugeTest, ADrainingSidesHpNumberStandsTwiceAsTall) {
  gEfxFlags.hpBarValue[0] = 2;  // filling
  gEfxFlags.hpBarValue[1] = 1;  // draining
  StartEkrGauge();
  Frame();
  const std::vector<GaugeTestSprite> drawn = Drawn();
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], (GaugeTestSprite{11, 462, 9, 145}));
  // The 8 x 8 sprite's y, scaled about its centre: 4 further down.
  EXPECT_EQ(drawn[1], (GaugeTestSprite{12, 494, 129 - 8, 145 - 8 + 4}));
  const SpriteEntry* e = ShadowSpriteTable();
  EXPECT_EQ(e[0].attr0 & 0x300, 0);
  EXPECT_EQ(e[1].attr0 & 0x300, 0x300) << "affine and double-size";
}

TEST_F(BattleGaugeTest, TheArrowCyclesEveryEightFrames) {
  gBattleAnimSetup.gauge.triangleValue[0] = 1;
  StartEkrGauge();
  std::vector<int> frames;
  for (uint32_t clock : {0u, 7u, 8u, 16u, 24u}) {
    WritePlayFrameCounter(clock);
    Frame();
    for (const GaugeTestSprite& s : Drawn()) {
      if (s.palette == 0 && s.tile > 458 && s.tile <= 464) frames.push_back(s.tile - 458);
    }
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 3, 1}));
}

TEST_F(BattleGaugeTest, ADisabledGaugeCatchesUpOnceEnabled) {
  StartEkrGauge();
  Frame();
  DisableEkrGauge();
  gBattleAnimSetup.gauge.currentHp[1] = 7;
  Frame();
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(TileTag(495) - 0x10, 0) << "still the old 20";
  EnableEkrGauge();
  Frame();
  EXPECT_EQ(TileTag(494) - 0x10, 11);
  EXPECT_EQ(TileTag(495) - 0x10, 7);
  EXPECT_EQ(gBattleAnimSetup.gauge.gaugeOwned[1], 7);
}

// Distance mode 4 shows only the right panel, 56 pixels further left; mode
// 3 shifts towards the animated side. Both put the windows at column 8.
TEST_F(BattleGaugeTest, OneSidedModesMoveThePanels) {
  struct Case {
    int mode;
    int leftAnimated;
    int rightHpX;
  };
  for (const Case& c : {Case{4, 1, 129 - 56}, Case{3, 1, 129 + 56}, Case{3, 0, 129 - 56}}) {
    SCOPED_TRACE(c.mode);
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.mode);
    gBattleAnimSetup.sideAnimated[0] = static_cast<uint16_t>(c.leftAnimated);
    StartEkrGauge();
    HideEkrGaugeLeftPanel();
    FillBgMap(BgMapBuffer(0), 0);
    Frame();
    const std::vector<GaugeTestSprite> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], (GaugeTestSprite{12, 494, c.rightHpX, 145}));
    for (const GaugeTestSprite& s : drawn) EXPECT_NE(s.palette, 11) << "the left panel stays hidden";
    const uint16_t* bg0 = BgMapBuffer(0);
    EXPECT_EQ(bg0[13 * 32 + 7], 128) << "cleared";
    EXPECT_EQ(bg0[13 * 32 + 8] >> 12, 3) << "the right window from column 8";
    EndEkrGauge();
  }
}

// Hostile numbers: a shown HP above the maximum (a scripted heal) fills the
// bar and shows its digits; one below 0 shows 0 and an empty bar; a maximum
// of 0 or below builds no row.
TEST_F(BattleGaugeTest, ShownHpOutsideItsRange) {
  GaugeNumbers& numbers = gBattleAnimSetup.gauge;
  numbers.currentHp[0] = 50;
  numbers.maxHp[0] = 30;
  numbers.currentHp[1] = -5;
  numbers.maxHp[1] = -3;
  StartEkrGauge();
  Frame();
  EXPECT_EQ(BarRow(2), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 9, 15, 15, 15})) << "full";
  EXPECT_EQ(TileTag(462) - 0x10, 5);
  EXPECT_EQ(TileTag(463) - 0x10, 0);
  EXPECT_EQ(BarRow(3), std::vector<int>(11, 15));
  EXPECT_EQ(BarRow(1), std::vector<int>(11, 15));
  EXPECT_EQ(TileTag(494) - 0x10, 11);
  EXPECT_EQ(TileTag(495) - 0x10, 0);
  numbers.currentHp[1] = 4;
  numbers.maxHp[1] = 8;
  Frame();
  EXPECT_EQ(BarRow(3), (std::vector<int>{0, 4, 14, 15, 15, 15, 15, 15, 15, 15, 15}));
}

}  // namespace battle_gauge_test
