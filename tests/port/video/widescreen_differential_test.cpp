// The side columns of a wide frame against the console's own picture: while
// the camera scrolls over a 30 x 20-cell map at W = 320, every side column
// must equal the matching column of a 240-wide frame rendered with the
// camera moved by the extra, wherever that camera stays inside the map.
#include <cstring>
#include <vector>

#include "port/video/widescreen.h"
#include "tests/port/video/wide_map_scene.h"

namespace {

constexpr int kCells = 30, kRows = 20;
constexpr int kMaxCameraX = kCells * 16 - 240, kMaxCameraY = kRows * 16 - 160;
constexpr int kWidth = 320;

struct Unit {
  int x, y;  // map pixels
};
constexpr Unit kUnits[] = {{40, 48}, {232, 100}, {300, 200}, {448, 288}};

class WidescreenDifferentialTest : public WideMapTest {
 protected:
  // The map's units as map sprites (16 x 16) relative to the camera, in
  // entries 0..3, the way the map's sprite step queues them.
  void PlaceUnits(int cameraX, int cameraY) {
    std::memset(mem_->vram + 0x10000, 0x23, 4 * 32);
    std::memset(mem_->vram + 0x10000 + 32 * 32, 0x45, 2 * 32);
    std::memset(mem_->vram + 0x10000 + 33 * 32, 0x67, 2 * 32);
    for (int i = 0; i < 4; ++i) {
      const int x = (kUnits[i].x - cameraX) & 0x1FF, y = (kUnits[i].y - cameraY) & 0xFF;
      Sprite(i, static_cast<uint16_t>(y), static_cast<uint16_t>(x | 1 << 14), static_cast<uint16_t>(1 << 10));
    }
    SetCurrentSpriteTag(kSpriteTagMap);
    TagSpriteEntries(kWideSpriteTableAddress, 4);
    SetCurrentSpriteTag(kSpriteTagInterface);
    CommitSpriteTags(kWideSpriteTableAddress, kWideSpriteEntries);
  }

  std::vector<uint32_t> Frame(int width, int cameraX, int cameraY, int originX, int originY) {
    SetFrameWidth(width);
    DrawView(cameraX, cameraY, originX, originY);
    PlaceUnits(cameraX, cameraY);
    int w = 0;
    const uint32_t* pixels = ComposeWideFrame(&w);
    EXPECT_EQ(w, width);
    return std::vector<uint32_t>(pixels, pixels + 160 * w);
  }
};

TEST_F(WidescreenDifferentialTest, SideColumnsMatchTheCameraMovedByTheExtras) {
  BuildMap(kCells, kRows, true);
  // Interface layers 0 and 1 off; terrain, range squares and sprites on.
  int checkedLeft = 0, checkedRight = 0;
  int cameraX = 0, cameraY = 0, originX = 0, originY = 0;
  for (int frame = 0; frame < 160; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", camera " << cameraX << "," << cameraY);
    // Scroll right and down, then back left, in steps that cross tile
    // boundaries; a full redraw resets the draw origin now and then.
    const bool ranges = (frame / 20) % 2 == 1;
    facts_.mapScreenFlags = ranges ? kMapFlagRangeShown : 0;
    Display(static_cast<uint16_t>(1 << 11 | 1 << 12 | (ranges ? 1 << 10 : 0)));
    if (frame % 37 == 0) {
      originX = cameraX / 16;
      originY = cameraY / 16;
    }
    const std::vector<uint32_t> wide = Frame(kWidth, cameraX, cameraY, originX, originY);
    const int lx = WidescreenLeftExtra(), rx = WidescreenRightExtra();
    ASSERT_EQ(lx + rx, kWidth - 240);
    if (lx > 0 && cameraX - lx >= 0) {
      const std::vector<uint32_t> narrow = Frame(240, cameraX - lx, cameraY, originX, originY);
      for (int line = 0; line < 160; ++line) {
        for (int c = 0; c < lx; ++c) {
          ASSERT_EQ(wide[line * kWidth + c], narrow[line * 240 + c])
              << "left column " << c << ", line " << line;
        }
      }
      ++checkedLeft;
    }
    if (rx > 0 && cameraX + rx <= kMaxCameraX) {
      const std::vector<uint32_t> narrow = Frame(240, cameraX + rx, cameraY, originX, originY);
      for (int line = 0; line < 160; ++line) {
        for (int c = 0; c < rx; ++c) {
          ASSERT_EQ(wide[line * kWidth + lx + 240 + c], narrow[line * 240 + 240 - rx + c])
              << "right column " << c << ", line " << line;
        }
      }
      ++checkedRight;
    }
    cameraX = frame < 80 ? std::min(cameraX + 5, kMaxCameraX) : std::max(cameraX - 3, 0);
    cameraY = frame < 80 ? std::min(cameraY + 2, kMaxCameraY) : std::max(cameraY - 1, 0);
  }
  EXPECT_GT(checkedLeft, 50);
  EXPECT_GT(checkedRight, 50);
}

}  // namespace
