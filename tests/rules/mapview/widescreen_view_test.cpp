// The widescreen view over the game's own battle map: the map layers drawn
// and scrolled by the map code, uploaded as after a finished frame, then
// rendered wide. Each side column of a wide frame must equal the matching
// column of a 240-wide frame rendered with the camera moved by the extra.
#include <cstring>
#include <vector>

#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "port/video/widescreen.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/widescreen_map.h"
#include "tests/harness/map/map_fixture.h"

namespace {

constexpr int kCells = 30, kRows = 20;
constexpr int kWidescreenViewWidth = 320;
constexpr int kMaxCameraX = kCells * 16 - 240, kMaxCameraY = kRows * 16 - 160;

class WidescreenViewTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ProcSystemInit();
    ConfigureBackgrounds(nullptr);
    MapPlan plan;
    plan.width = kCells;
    plan.height = kRows;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCells; ++x) plan.numbers.push_back((x * 7 + y * 3) % kMetatiles);
    AddChapterMap(0, plan);
    {
      StderrCapture log;
      LoadMap(0);
    }
    // Fog over a diagonal pattern of cells, ranges in a corner.
    gPlayState.fogVision = 0;
    RefreshUnitAndFogMaps();
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCells; ++x) gBattleMapGrids.FogMap[y][x] = (x + 2 * y) % 7 ? 1 : 0;
    FillMapGrid(gBattleMapGrids.MovementMap, 255);
    FillMapGrid(gBattleMapGrids.RangeMap, 0);
    for (int y = 2; y < 9; ++y)
      for (int x = 3; x < 12; ++x) gBattleMapGrids.RangeMap[y][x] = 1;
    for (int y = 4; y < 7; ++y)
      for (int x = 5; x < 9; ++x) gBattleMapGrids.MovementMap[y][x] = 2;

    // Tiles that differ along their rows and from one another, and colours
    // that are never black.
    // Tile 0 is clear; the red squares drawn over other squares (0x284..)
    // look like the plain ones.
    uint8_t* tiles = ConsoleAddress<uint8_t>(kVramBase + 0x8000);
    std::memset(tiles, 0, 32);
    for (int t = 1; t < 0x300; ++t)
      for (int i = 0; i < 32; ++i) tiles[t * 32 + i] = static_cast<uint8_t>(0x11 * (1 + (t + i) % 15));
    std::memcpy(tiles + 0x284 * 32, tiles + 0x280 * 32, 4 * 32);
    for (int i = 0; i < 256; ++i)
      gPaletteBuffer[i] =
          static_cast<uint16_t>((1 + (i * 7) % 30) | (1 + (i * 13) % 30) << 5 | (1 + i % 30) << 10);
    RequestPaletteUpload();

    PpuMemoryBinding binding = {
        ConsoleAddress<const uint8_t>(kIoBase),       ConsoleAddress<const uint8_t>(kVramBase),
        ConsoleAddress<const uint16_t>(kPaletteBase), ConsoleAddress<const uint16_t>(kPaletteBase + 0x200),
        ConsoleAddress<const uint8_t>(kOamBase),
    };
    bind_qvk_memory(&binding);
    SetPpuLineCallback(nullptr);
    SetWidescreenMapSource(FillWidescreenMapFacts);
    ProcSpawn(kBattleMapMainScript, 3);
  }
  void TearDown() override {
    SetWidescreenMapSource(nullptr);
    SetFrameWidth(240);
  }

  // The vertical blank after a finished frame, with the interface layers
  // and sprites then turned off; then the frame at `width`.
  std::vector<uint32_t> Frame(int width) {
    FlushDisplayRegisters();
    UploadBgMapsAndPalette();
    Reg16(kRegDisplayControl) &= static_cast<uint16_t>(~(kDisplayBg0 | kDisplayBg0 << 1 | kDisplaySprites));
    SetFrameWidth(width);
    int w = 0;
    const uint32_t* pixels = ComposeWideFrame(&w);
    return std::vector<uint32_t>(pixels, pixels + 160 * w);
  }

  static void MoveCamera(int x, int y) {
    gMapScreenState.cameraX = static_cast<int16_t>(x);
    gMapScreenState.cameraY = static_cast<int16_t>(y);
  }

  // A 240-wide frame with the camera at (x, y), reached as the game gets
  // there: a full redraw at rest on 16 pixels, then a scroll step. The map
  // screen and the layer maps are put back afterwards.
  std::vector<uint32_t> ReferenceFrame(int x, int y) {
    const MapScreenState screen = gMapScreenState;
    std::vector<uint16_t> bg2(BgMapBuffer(2), BgMapBuffer(2) + 32 * 32);
    std::vector<uint16_t> bg3(BgMapBuffer(3), BgMapBuffer(3) + 32 * 32);
    MoveCamera(x & ~15, y & ~15);
    RenderMapBg3();
    if (gMapScreenState.flags & kMapFlagRangeSquares) RenderMapBg2WithSquares();
    gMapScreenState.lastDrawnX = gMapScreenState.cameraX;
    gMapScreenState.lastDrawnY = gMapScreenState.cameraY;
    MoveCamera(x, y);
    MapScrollTask();
    std::vector<uint32_t> frame = Frame(240);
    gMapScreenState = screen;
    std::copy(bg2.begin(), bg2.end(), BgMapBuffer(2));
    std::copy(bg3.begin(), bg3.end(), BgMapBuffer(3));
    RequestBgMapUpload(1 << 2 | 1 << 3);
    MapScrollTask();
    return frame;
  }

  // The range squares of the cells around the camera on BG2, where the
  // terrain layer keeps them, as the range display draws them.
  static void RenderMapBg2WithSquares() {
    const MapScreenState& s = gMapScreenState;
    SetBgTileBase(2, 0x8000);
    const auto wrap = [](int n) { return ((n % 16) + 16) % 16; };
    for (int y = s.cameraY / 16; y < s.cameraY / 16 + 16; ++y)
      for (int x = s.cameraX / 16; x < s.cameraX / 16 + 16; ++x)
        DrawRangeSquareTiles(BgMapBuffer(2), x, y, wrap(x - s.drawOriginX), wrap(y - s.drawOriginY));
    RequestOneBgMapUpload(2);
    SetBgScroll(2, s.cameraX - s.drawOriginX * 16, s.cameraY - s.drawOriginY * 16);
  }
};

TEST_F(WidescreenViewTest, SideColumnsMatchTheCameraMovedByTheExtras) {
  MoveCamera(0, 0);
  RenderMapBg3();
  int checkedLeft = 0, checkedRight = 0, cameraX = 0, cameraY = 0;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", camera " << cameraX << "," << cameraY);
    const bool ranges = frame >= 60 && frame < 90;
    if (ranges && !(gMapScreenState.flags & kMapFlagRangeSquares)) {
      gMapScreenState.flags |= kMapFlagRangeSquares;
      RenderMapBg2WithSquares();
    } else if (!ranges && (gMapScreenState.flags & kMapFlagRangeSquares)) {
      gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagRangeSquares);
      FillBgMap(BgMapBuffer(2), 0);
      RequestOneBgMapUpload(2);
    }
    MoveCamera(cameraX, cameraY);
    MapScrollTask();
    const std::vector<uint32_t> wide = Frame(kWidescreenViewWidth);
    ASSERT_NE(SubmittedWidescreenDescriptor(), nullptr);
    EXPECT_EQ(SubmittedWidescreenDescriptor()->source[2].tileMap != nullptr, ranges);
    const int lx = WidescreenLeftExtra(), rx = WidescreenRightExtra();
    ASSERT_EQ(lx + rx, kWidescreenViewWidth - 240);
    if (lx > 0 && cameraX - lx >= 0) {
      const std::vector<uint32_t> narrow = ReferenceFrame(cameraX - lx, cameraY);
      for (int line = 0; line < 160; ++line)
        for (int c = 0; c < lx; ++c)
          ASSERT_EQ(wide[line * kWidescreenViewWidth + c], narrow[line * 240 + c])
              << "left column " << c << ", line " << line;
      ++checkedLeft;
    }
    if (rx > 0 && cameraX + rx <= kMaxCameraX) {
      const std::vector<uint32_t> narrow = ReferenceFrame(cameraX + rx, cameraY);
      for (int line = 0; line < 160; ++line)
        for (int c = 0; c < rx; ++c)
          ASSERT_EQ(wide[line * kWidescreenViewWidth + lx + 240 + c], narrow[line * 240 + 240 - rx + c])
              << "right column " << c << ", line " << line;
      ++checkedRight;
    }
    // Right and down at up to 16 pixels a frame, then back.
    cameraX = frame < 60 ? std::min(cameraX + 7, kMaxCameraX) : std::max(cameraX - 5, 0);
    cameraY = frame < 60 ? std::min(cameraY + 3, kMaxCameraY) : std::max(cameraY - 2, 0);
  }
  EXPECT_GT(checkedLeft, 40);
  EXPECT_GT(checkedRight, 40);
}

}  // namespace
