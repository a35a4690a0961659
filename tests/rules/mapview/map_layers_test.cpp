// The battle map on background layers 3 and 2: full redraws, the column
// and row redraws of the scroll step, fog palettes and range squares.
#include "rules/mapview/map_layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/io_registers.h"
#include "tests/harness/map/map_fixture.h"

namespace {

// A map of 40 x 30 cells is larger than the 16 x 16 cells a layer map holds, so scrolling across
// it has to reuse columns and rows. The camera's maxima are 400 and 320.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Loads a map whose metatile numbers follow from the coordinates. CellShown can then work out what
// the layer must hold for a cell and compare it with the buffer, without a stored picture.
class MapLayersTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    MapPlan plan;
    plan.width = kWidth;
    plan.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) plan.numbers.push_back(Number(x, y));
    AddChapterMap(0, plan);
    StderrCapture log;
    LoadMap(0);
    // With no fog vision limit set, the refresh leaves the cells visible, which ViewShown relies
    // on; the fog test darkens single cells by hand.
    gPlayState.fogVision = 0;
    RefreshUnitAndFogMaps();
    // 255 stands for a cell that cannot be reached and 0 for one out of range, so no range squares
    // appear unless a test sets a cell.
    FillMapGrid(gBattleMapGrids.MovementMap, 255);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
  }

  // Neighbours are 7 apart across and 3 apart down before the wrap, so a column or row drawn one
  // cell off its place is noticed.
  static int Number(int x, int y) { return (x * 7 + y * 3) % kMetatiles; }

  static void SetCamera(int x, int y) {
    gMapScreenState.cameraX = static_cast<int16_t>(x);
    gMapScreenState.cameraY = static_cast<int16_t>(y);
  }

  // A cell is 2 x 2 entries of a 32-entry line; the corners count left to right, then down. Column
  // 3, row 1, corner 2 is entry (2 + 1) * 32 + 6 = 102.
  static uint16_t At(int bg, int column, int row, int corner) {
    return BgMapBuffer(bg)[(2 * row + corner / 2) * 32 + 2 * column + corner % 2];
  }

  // The remainder of a negative number is negative in C++, and cells left of or above the drawing
  // origin give one: -1 has to become 15.
  static int Wrap(int n) { return ((n % 16) + 16) % 16; }

  // Whether cell (x, y) shows at its place in BG3 with the given palette.
  static ::testing::AssertionResult CellShown(int x, int y, uint16_t palette) {
    const int column = Wrap(x - gMapScreenState.drawOriginX);
    const int row = Wrap(y - gMapScreenState.drawOriginY);
    for (int corner = 0; corner < 4; ++corner) {
      const uint16_t expected = static_cast<uint16_t>(Entry(Number(x, y), corner) + palette);
      if (At(3, column, row, corner) != expected)
        return ::testing::AssertionFailure() << "cell " << x << "," << y << " corner " << corner << ": "
                                             << At(3, column, row, corner) << " instead of " << expected;
    }
    return ::testing::AssertionSuccess();
  }

  // In each of the eight directions, from the view drawn at camera
  // (160, 160): `move` (dx, dy).
  static void FromTheViewAt160(void (*move)(int dx, int dy)) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dy) continue;
        SCOPED_TRACE("direction " + std::to_string(dx) + "," + std::to_string(dy));
        SetCamera(160, 160);
        RenderMapBg3();
        // The full redraw is recorded as the last drawn place by hand, so that the scroll task
        // measures its movement from 160 and not from where the previous direction ended.
        gMapScreenState.lastDrawnX = 160;
        gMapScreenState.lastDrawnY = 160;
        move(dx, dy);
      }
    }
  }

  static void StepFourPixelsForSixteenFrames(int dx, int dy) {
    for (int frame = 1; frame <= 16; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      BgMapUploadFlags() = 0;
      SetCamera(160 + 4 * dx * frame, 160 + 4 * dy * frame);
      MapScrollTask();
      // A tile is four frames long. Going right, frame 1 puts the view's last pixel at 164 + 239 =
      // 403, in the new column 25; up to frame 4 it stays in that column, so the next upload is
      // due on frame 5. The flags are cleared before each call to catch this.
      EXPECT_EQ(BgMapUploadFlags() != 0, frame % 4 == 1);
      EXPECT_TRUE(ViewShown());
    }
  }

  // Every cell the 240 x 160 view shows right now.
  static ::testing::AssertionResult ViewShown() {
    // The last visible pixel is 239 or 159 past the camera. An aligned camera shows 15 x 10 cells,
    // any other one more on each unaligned axis.
    const int left = gMapScreenState.cameraX >> 4;
    const int top = gMapScreenState.cameraY >> 4;
    const int right = (gMapScreenState.cameraX + 239) >> 4;
    const int bottom = (gMapScreenState.cameraY + 159) >> 4;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (auto shown = CellShown(x, y, kMapVisiblePalette); !shown) return shown;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(MapLayersTest, FullRedrawShowsTheViewAroundTheCamera) {
  SetCamera(100, 50);
  gDisplayRegisterShadow.displayControl = 0;
  BgMapUploadFlags() = 0;
  RenderMapBg3();
  // 100 / 16 and 50 / 16 round down to 6 and 3. The remainders 4 and 2 are not applied by the
  // redraw; the scroll task puts them into the layer's offset further down.
  EXPECT_EQ(gMapScreenState.drawOriginX, 6);
  EXPECT_EQ(gMapScreenState.drawOriginY, 3);
  for (int y = 3; y < 3 + 10; ++y)
    for (int x = 6; x < 6 + 15; ++x) ASSERT_TRUE(CellShown(x, y, kMapVisiblePalette));
  EXPECT_EQ(BgMapUploadFlags(), 1 << 3);
  // These five bits switch on the four background layers and the sprites.
  EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0x1F00, 0x1F00);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].x, 0);

  gMapScreenState.lastDrawnX = 100;
  gMapScreenState.lastDrawnY = 50;
  MapScrollTask();
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].x, 4);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].y, 2);
}

TEST_F(MapLayersTest, ColumnsWrapAroundTheLayerMap) {
  SetCamera(96, 48);
  RenderMapBg3();
  gMapScreenState.lastDrawnX = 96;
  gMapScreenState.lastDrawnY = 48;
  // To the camera's maximum: 19 columns past the origin, more than the
  // layer map holds.
  for (int x = 96; x <= 400; x += 8) {
    SetCamera(x, 48);
    MapScrollTask();
    ASSERT_TRUE(ViewShown()) << "camera x " << x;
  }
  // Column 39 is 33 past the origin column 6 and so lies in column 33 % 16 = 1 of the layer map.
  EXPECT_TRUE(CellShown(39, 4, kMapVisiblePalette));
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].x, 400 - 96);
}

TEST_F(MapLayersTest, ScrollingFourPixelsAFrameRedrawsOnTheFirstFrameOfEachTile) {
  FromTheViewAt160(StepFourPixelsForSixteenFrames);
}

// The camera put at the map's edge at once moves a whole tile in one frame
// onto a tile boundary: the tile that comes into view is drawn.
TEST_F(MapLayersTest, AWholeTileInOneFrameDrawsTheTileThatComesIntoView) {
  FromTheViewAt160([](int dx, int dy) {
    // Going right, the view's last pixel moves from 399 to 415, that is from column 24 to 25,
    // although the new camera x of 176 is itself a multiple of 16.
    SetCamera(160 + 16 * dx, 160 + 16 * dy);
    MapScrollTask();
    EXPECT_TRUE(ViewShown());
  });
}

TEST_F(MapLayersTest, CellsUnderFogUseTheDarkPalettes) {
  gBattleMapGrids.FogMap[4][5] = 0;
  SetCamera(0, 0);
  RenderMapBg3();
  EXPECT_TRUE(CellShown(5, 4, kMapFoggedPalette));
  EXPECT_TRUE(CellShown(6, 4, kMapVisiblePalette));
  // The full redraw above has already shown this cell as visible, so the dark palette can come
  // from the single column redraw alone.
  gBattleMapGrids.FogMap[4][6] = 0;
  gMapScreenState.lastDrawnX = 0;
  RedrawMapColumn(6);
  EXPECT_TRUE(CellShown(6, 4, kMapFoggedPalette));
}

TEST_F(MapLayersTest, RangeSquares) {
  SetCamera(0, 0);
  RenderMapBg3();
  RenderMapBg2();
  EXPECT_EQ(BgTileBaseOffset(2), 0x8000);
  gBattleMapGrids.MovementMap[1][3] = 2;  // reachable and in range: blue
  gBattleMapGrids.RangeMap[1][3] = 1;
  gBattleMapGrids.RangeMap[2][3] = 1;  // in range only: red
  gBattleMapGrids.MovementMap[3][3] = 127;

  BgMapUploadFlags() = 0;
  // Without the range flag a column redraw touches layer 3 alone, and layer 2 keeps the map
  // entries it was given.
  gMapScreenState.flags = 0;
  RedrawMapColumn(3);
  EXPECT_EQ(BgMapUploadFlags(), 1 << 3);
  EXPECT_EQ(At(2, 3, 1, 0), Entry(Number(3, 1), 0) + kMapVisiblePalette) << "BG2 keeps the map picture";

  BgMapUploadFlags() = 0;
  gMapScreenState.flags = kMapFlagRangeSquares;
  RedrawMapColumn(3);
  EXPECT_EQ(BgMapUploadFlags(), (1 << 2) | (1 << 3));
  for (int corner = 0; corner < 4; ++corner) {
    SCOPED_TRACE("corner " + std::to_string(corner));
    EXPECT_EQ(At(2, 3, 1, corner), 0x4280 + corner);
    EXPECT_EQ(At(2, 3, 2, corner), 0x5284 + corner) << "over the map picture";
    EXPECT_EQ(At(2, 3, 3, corner), 0x4280 + corner);
    EXPECT_EQ(At(2, 3, 4, corner), 0);
    EXPECT_TRUE(CellShown(3, 2, kMapVisiblePalette));
  }
  // Drawing again over a red square gives the same entries, so repeated redraws do not change it.
  RedrawMapColumn(3);
  for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(At(2, 3, 2, corner), 0x5284 + corner);
  // What a red square looks like depends on what the cell held: over existing entries it starts at
  // 0x5284, over a blank cell at 0x5280.
  std::memset(BgMapBuffer(2), 0, 2 * kBgMapEntries);
  DrawRangeSquareTiles(BgMapBuffer(2), 3, 2, 3, 2);
  for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(At(2, 3, 2, corner), 0x5280 + corner);
  // Map column 99 is off the map, so the place is blanked and loses the square drawn just before.
  DrawRangeSquareTiles(BgMapBuffer(2), 99, 2, 3, 2);
  for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(At(2, 3, 2, corner), 0);

  gMapScreenState.lastDrawnX = 0;
  gMapScreenState.lastDrawnY = 0;
  SetCamera(0, 3);
  MapScrollTask();
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].y, 3);
}

TEST_F(MapLayersTest, RestoreAfterHelpClearsTheMapsFirstTilesAndTheBackdrop) {
  // Eight tiles are filled, more than the four to be cleared, so that tile 0 before them and tile
  // 5 after them can show that the clearing keeps to its bounds.
  std::memset(ConsoleAddress<void>(0x06008000), 0xFF, 0x100);
  gPaletteBuffer[0] = 0x7FFF;
  PaletteUploadRequest() = 0;
  ClearVramTransferQueue();
  RestoreMapBgAfterHelp();
  RunVramTransferQueue();
  EXPECT_EQ(gPaletteBuffer[0], 0);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  // Metatile 0's entries name tiles 1..4 of the map's tile graphics.
  const uint8_t* vram = ConsoleAddress<uint8_t>(0x06008000);
  EXPECT_EQ(vram[0], 0xFF);
  for (int i = 32; i < 5 * 32; ++i) ASSERT_EQ(vram[i], 0) << i;
  EXPECT_EQ(vram[5 * 32], 0xFF);
}

}  // namespace
