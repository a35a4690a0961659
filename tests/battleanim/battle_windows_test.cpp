// The battle screen's opening and closing pieces on synthetic ROM data: the
// flight direction, the upper window's rows, the slides' end points, the
// name plates and the units' growth.
#include "battleanim/battle_windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_framework.h"
#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/animated_sides.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace battle_windows_test {

TEST(BattleWindowsDirectionTest, FlightDirectionFromTheTwoUnitsTiles) {
  struct Case {
    int x1, y1, x2, y2, direction;
  };
  const Case cases[] = {
      {2, 3, 5, 3, 0},  // same row, left unit on the left
      {2, 2, 3, 3, 1},  // diagonal neighbours down-right
      {3, 2, 3, 5, 2},  // same column, left unit above
      {3, 2, 2, 3, 3},  //
      {5, 3, 2, 3, 4},  //
      {3, 3, 2, 2, 5},  //
      {3, 5, 3, 2, 6},  //
      {2, 3, 3, 2, 7},  //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetMapSpriteFlightDirection(c.x1, c.y1, c.x2, c.y2), c.direction)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

class BattleWindowsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gEfxFlags = {};
    gLowerWindowOffsetX = 0;
    gLowerWindowOffsetY = 0;
    gBattleSceneDone = 0;
    gBattleScreenScrollX = 0;
    SplitSpriteBuffer(0);
    UploadSpriteTail();
  }
  static void RunTree(int tree) { ProcRunTree(gProcTreeRoots[tree]); }
  // Both sides animated with one standby frame: a square sprite list whose
  // sheet unpacks to 4s, on map tiles (2, 3) and (3, 3).
  void InstallStandingUnits(AnimatedSides& sides) {
    constexpr uint32_t kCatalogue = 0x08300000;
    constexpr uint32_t kPaletteSets = 0x08380000;
    AnimSetWriter filler;
    filler.Script().FrameWithSheet(1, 0, 0, 0).End();
    filler.Palettes(AnimPaletteBanks(0x6000));
    std::vector<AnimCatalogueRow> rows = StandardAnimCatalogue(rom, filler.Place(rom, 0));
    const uint32_t sheet = PlaceAnimSheet(rom, 3);
    AnimSetWriter unit;
    for (int section = 0; section < animset::kSections; ++section) {
      unit.Section(section, unit.Script().Here());
      unit.Script().Wait(1).FrameWithSheet(1, section, sheet, 0x40).End();
    }
    for (int side = 0; side < 2; ++side)
      unit.SpriteList(side, 0x40, AnimSpriteListWriter().Square(1, 0, -8, -8));
    unit.Palettes(AnimPaletteBanks(0x100));
    rows[5].at = unit.Place(rom, 0);
    PutAnimCatalogue(rom, kCatalogue, rows, 12, 32);
    PutAnimPaletteTable(rom, kPaletteSets,
                        StandardAnimPaletteTable(PlaceAnimPalettes(rom, AnimPaletteBanks(0))), 16);
    rom.Install();
    BuildBattleAnimEntries(ConsoleAddress<const uint8_t>(kCatalogue));
    BuildBattleAnimPaletteTable(ConsoleAddress<const uint8_t>(kPaletteSets));
    sides.Install(5, 5);
    gBattleAnimSetup.state.tile[0] = {2, 3};
    gBattleAnimSetup.state.tile[1] = {3, 3};
  }
  void TearDown() override {
    BuildBattleAnimEntries(nullptr);
    BuildBattleAnimPaletteTable(nullptr);
    ConsoleTest::TearDown();
  }
  RomBuilder rom;
};

// Rows 0-6 of BG0 after a redraw at y offset y: the source row of the left
// plate shown in each, -1 where only the blank tile stands.
TEST_F(BattleWindowsTest, UpperWindowRowsByYOffset) {
  constexpr uint32_t kLeftPlate = 0x08A42940;
  for (int n = 0; n < 15 * 6; ++n) rom.Put16(kLeftPlate + 2u * n, static_cast<uint16_t>(n + 1));
  rom.Install();
  StartEkrDispUP();
  struct Case {
    int y;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {0, {0, 1, 2, 3, 4, 5, -1}},
      {-8, {0, 1, 2, 3, 4, 5, -1}},
      {-48, {5, -1, -1, -1, -1, -1, -1}},   // only the last row shows
      {-56, {-1, -1, -1, -1, -1, -1, -1}},  // not drawn at all
  };
  for (const Case& c : cases) {
    SetUpperWindowPosition(0, c.y);
    RunTree(5);
    std::vector<int> rows;
    for (int row = 0; row < 7; ++row) {
      const uint16_t entry = BgMapBuffer(0)[row * 32];
      rows.push_back(entry == 0x80 ? -1 : ((entry & 0xFFF) - 0x80 - 1) / 15);
      if (entry != 0x80) {
        EXPECT_EQ(entry >> 12, 2) << "the left plate's palette";
      }
    }
    EXPECT_EQ(rows, c.rows) << c.y;
  }
  SetUpperWindowOffset(0, 0);
  FillBgMap(BgMapBuffer(0), 0);
  RunTree(5);
  EXPECT_EQ(BgMapBuffer(0)[0], 0) << "a quake's offset stops the redraw";
  EndEkrDispUP();
}

// Each slide: where it starts, how many frames it takes, where it ends.
TEST_F(BattleWindowsTest, SlidesRunFromTheirStartToTheirEnd) {
  gLowerWindowOffsetY = 2;
  StartEkrGauge();
  StartEkrDispUP();
  const EkrGaugeProc& gauge = *ProcUserArea<EkrGaugeProc>(gEkrGaugeProc);
  const EkrDispUPProc& upper = *ProcUserArea<EkrDispUPProc>(gEkrDispUPProc);
  struct Case {
    const char* name;
    void (*start)(int direction);
    int (*value)();
    bool (*settled)();
    int direction, first, last;
  };
  static const EkrGaugeProc* g;
  static const EkrDispUPProc* u;
  g = &gauge;
  u = &upper;
  const Case cases[] = {
      {"windows in", [](int d) { StartEkrWindowAppear(d, 11); }, [] { return static_cast<int>(g->y); },
       IsEkrWindowSettled, 0, 2 + 57, 2},
      {"windows out", [](int d) { StartEkrWindowAppear(d, 11); }, [] { return static_cast<int>(g->y); },
       IsEkrWindowSettled, 1, 2, 2 + 57},
      {"plates in", [](int d) { StartEkrNamewinAppear(d, 11, 0); }, [] { return static_cast<int>(u->y); },
       IsEkrNamewinSettled, 0, -49, 0},
      {"plates out", [](int d) { StartEkrNamewinAppear(d, 11, 0); }, [] { return static_cast<int>(u->y); },
       IsEkrNamewinSettled, 1, 0, -49},
      // Kept: the platforms start at -88 and their slide from -80.
      {"platforms in", [](int d) { StartEkrBaseAppear(d, 11); },
       [] { return static_cast<int>(static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[2].y)); },
       IsEkrBaseAppearSettled, 0, -88, 0},
      {"platforms out", [](int d) { StartEkrBaseAppear(d, 11); },
       [] { return static_cast<int>(static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[2].y)); },
       IsEkrBaseAppearSettled, 1, 0, -80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start(c.direction);
    EXPECT_EQ(c.value(), c.first);
    std::vector<int> values;
    for (int frame = 1; frame <= 11; ++frame) {
      EXPECT_FALSE(c.settled()) << frame;
      RunTree(3);
      values.push_back(c.value());
    }
    EXPECT_TRUE(c.settled());
    EXPECT_EQ(values.back(), c.last);
    for (size_t n = 1; n < values.size(); ++n) {
      EXPECT_LE(std::abs(values[n] - c.last), std::abs(values[n - 1] - c.last)) << "frame " << n + 1;
    }
    if (std::string(c.name) == "platforms in") {
      EXPECT_GT(values[0], -88 + 1) << "the first step jumps to about -80";
    }
  }
  EXPECT_EQ(gauge.spritesOnly, 1) << "a settled slide stops redrawing the windows";
  EXPECT_EQ(upper.noRedraw, 1);
  StartEkrNamewinAppear(2, 3, 0);
  for (int frame = 0; frame < 3; ++frame) RunTree(3);
  EXPECT_NE(gEkrDispUPProc, nullptr) << "the plates are drawn where they settle first";
  RunTree(3);
  EXPECT_EQ(gEkrDispUPProc, nullptr) << "direction 2 ends the upper window";
  EndEkrGauge();
}

// A slide's last step puts the windows at their places: the frame after it
// shows the gauge's panels from row 13 and the plates from row 0, with the
// trees run in the main loop's order, before the windows stop redrawing.
TEST_F(BattleWindowsTest, SlidesInEndWithTheWindowsDrawnWhereTheySettle) {
  constexpr uint32_t kLeftPlate = 0x08A42940;
  constexpr uint32_t kLeftPanel = 0x08A42AA8;
  for (int n = 0; n < 15 * 6; ++n) rom.Put16(kLeftPlate + 2u * n, static_cast<uint16_t>(n + 1));
  for (int n = 0; n < 15 * 7; ++n) rom.Put16(kLeftPanel + 2u * n, static_cast<uint16_t>(0x100 + n));
  rom.Install();
  StartEkrGauge();
  StartEkrDispUP();
  StartEkrWindowAppear(0, 11);
  StartEkrNamewinAppear(0, 11, 0);
  for (int frame = 0; frame < 13; ++frame) {
    for (int tree : {1, 3, 5}) RunTree(tree);
  }
  EXPECT_TRUE(IsEkrWindowSettled());
  EXPECT_TRUE(IsEkrNamewinSettled());
  const uint16_t* bg0 = BgMapBuffer(0);
  EXPECT_EQ(bg0[13 * 32] & 0xFFF, 0x80 + 0x100) << "the panel's first row on row 13";
  EXPECT_EQ(bg0[14 * 32] & 0xFFF, 0x80 + 0x100 + 15) << "its second row on row 14";
  EXPECT_EQ(bg0[0] & 0xFFF, 0x80 + 1) << "the plate's first row on row 0";
  EndEkrGauge();
  EndEkrDispUP();
}

// A side that is not animated keeps an empty plate: its text columns hold
// only the plate's background tiles, while the other side's name is drawn.
TEST_F(BattleWindowsTest, AnUnanimatedSideShowsAnEmptyPlate) {
  InstallFastRoutines();
  ExtendRomPastTables(rom);
  PutTestFont(rom);
  PlaceMessageTable(rom, {{1, "AB"}});
  const std::vector<uint8_t> background(8 * 64, 0x11);
  for (uint32_t tiles : {0x08A427B0u, 0x08A42828u, 0x08A42878u, 0x08A428F0u})
    PutCompressed(rom, tiles, background);
  rom.Install();
  AnimatedSides sides;
  sides.Install(0, 0);
  sides.characters[0].nameTextId = 1;
  sides.characters[1].nameTextId = 1;
  gBattleAnimSetup.sideAnimated[1] = 0;
  gLowerWindowOffsetX = 5;
  DrawBattleNameWindows();
  const uint8_t* leftName = ConsoleAddress<uint8_t>(0x06001880);
  const uint8_t* rightName = ConsoleAddress<uint8_t>(0x06001C40);
  EXPECT_NE(std::vector<uint8_t>(leftName, leftName + 7 * 64), std::vector<uint8_t>(7 * 64, 0x11))
      << "the animated side's name is drawn";
  EXPECT_EQ(std::vector<uint8_t>(rightName, rightName + 7 * 64), std::vector<uint8_t>(7 * 64, 0x11));
  EXPECT_EQ(BgMapBuffer(0)[5 * 32 + 30] >> 12, 3) << "the plates' edge is still drawn";
  EXPECT_EQ(BgMapBuffer(0)[5 * 32 + 31] >> 12, 2);
  EXPECT_EQ(gLowerWindowOffsetX, 0);
}

// After a frame that loads, the units grow from 256/592 of their size to
// full size in 11 frames, then the proc ends.
TEST_F(BattleWindowsTest, UnitsGrowFrom592To256Over11Frames) {
  AnimatedSides sides;
  InstallStandingUnits(sides);

  StartEkrUnitKakudai(0);
  RunTree(3);  // the first frame loads
  EXPECT_EQ(BattleSheetBuffer(0)[1], 4) << "the standby frame's sheet is unpacked";
  std::vector<int> scales;
  int drawnFrames = 0;
  for (int frame = 1; frame <= 12; ++frame) {
    UploadSpriteTail();
    RunTree(3);
    if (gSpriteWritePosition != ShadowSpriteTable()) ++drawnFrames;
    int16_t pa;
    std::memcpy(&pa, BattleScaledSpriteList(0) + 4, 2);
    scales.push_back(pa);
  }
  EXPECT_EQ(drawnFrames, 11);
  EXPECT_EQ(gProcTreeRoots[3], nullptr) << "the proc ends after its 11 frames";
  for (int n = 1; n <= 11; ++n) {
    const int scale = 592 - 336 * n / 11;
    EXPECT_NEAR(scales[n - 1], scale, 1) << "frame " << n;  // the matrix takes the 8.8 factor as given
  }
  EXPECT_EQ(scales[10], 256) << "full size at the end";
}

// The growth ends where the battle will show the units: at the side's base x
// with the scroll that the camera side gives, whatever scroll the previous
// battle left. Near: both on screen at once; middle distance with the camera
// on the left: the right unit a screen's shift further right.
TEST_F(BattleWindowsTest, UnitsGrowToTheirBattlePlaceWhateverScrollWasLeft) {
  AnimatedSides sides;
  InstallStandingUnits(sides);
  struct Case {
    int distanceMode, cameraSide, leftX, rightX;
  };
  const Case cases[] = {
      {0, 1, 92, 148},  // near, both units shown
      {1, 0, 68, 204},  // middle distance, the camera on the left
  };
  for (const Case& c : cases) {
    for (int staleScroll : {0, -240, -32}) {
      gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(c.distanceMode);
      gBattleCameraSide = c.cameraSide;
      gBattleScreenScrollX = staleScroll;
      StartEkrUnitKakudai(0);
      for (int frame = 0; frame < 12; ++frame) {
        UploadSpriteTail();
        RunTree(3);
      }
      ASSERT_EQ(gSpriteWritePosition - ShadowSpriteTable(), 2) << "one sprite a side on the last frame";
      // The square is drawn 8 pixels left of the unit's point.
      const int x[2] = {ShadowSpriteTable()[0].attr1 & 0x1FF, ShadowSpriteTable()[1].attr1 & 0x1FF};
      EXPECT_EQ(x[0] + 8, c.leftX) << "mode " << c.distanceMode << ", scroll left at " << staleScroll;
      EXPECT_EQ(x[1] + 8, c.rightX) << "mode " << c.distanceMode << ", scroll left at " << staleScroll;
      while (gProcTreeRoots[3]) RunTree(3);
    }
  }
}

// Near distance with a diagonal: no sprite flies and nothing is loaded, but
// the proc keeps its frames.
TEST_F(BattleWindowsTest, ADiagonalAtNearDistanceFliesNothing) {
  rom.Install();
  for (int mode : {0, 4}) {
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(mode);
    gBattleAnimSetup.state.tile[0] = {2, 2};
    gBattleAnimSetup.state.tile[1] = {3, 3};
    StartEkrBaseKaiten(0);
    int frames = 0;
    while (gProcTreeRoots[3] && frames < 20) {
      RunTree(3);
      ++frames;
      for (const AnimInstance& anim : gAnimInstances) EXPECT_EQ(anim.state, 0);
    }
    EXPECT_EQ(frames, 12) << "11 frames, then the end";
  }
}

}  // namespace battle_windows_test
