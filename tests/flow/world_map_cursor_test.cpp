// The world-map cursor: its colour cycle, where it is drawn, and its glide.
#include "flow/world_map_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_layers.h"
#include "flow/world_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Object palettes follow the 16 background palettes in the buffer, hence the 16 added to the
// palette number.
constexpr int kCursorColorSlot =
    (16 + kWorldMapCursorPalette) * kColorsPerPalette + kWorldMapCursorColorIndex;

// Adds step + 1 to each of the three 5-bit colour channels, so steps 0 to 15 give 0x0421 to
// 0x4210: sixteen distinct colours, with no carry between channels.
uint16_t CursorTestColor(int step) { return static_cast<uint16_t>(0x0421 * (step + 1)); }

class WorldMapCursorTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
  }

  // Stores each colour low byte first, so 0x0421 becomes 0x21, 0x04. A test that needs the colours
  // calls this before it starts the cursor.
  void PutColors() {
    std::vector<uint8_t> bytes;
    for (int step = 0; step < kWorldMapCursorColorCount; ++step) {
      bytes.push_back(static_cast<uint8_t>(CursorTestColor(step)));
      bytes.push_back(static_cast<uint8_t>(CursorTestColor(step) >> 8));
    }
    rom_.Builder().PutBytes(kWorldMapCursorColorsAddress, bytes);
    rom_.Install();
  }

  // Emptying the lists first means a test sees just the sprites queued in this frame. Tree 3 is
  // the one the tests start the cursor in.
  void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }

  // The state holds positions in 1/256 pixels: x = 100 is stored as 25600.
  static void PutCursor(int x, int y) {
    GetWorldMapState().cursorX = x * 256;
    GetWorldMapState().cursorY = y * 256;
  }
};

TEST_F(WorldMapCursorTest, TheColourStepsEveryFourFramesAndWraps) {
  PutColors();
  // 0x7FFF is none of the test colours, so a write to the slot can't go unnoticed.
  gPaletteBuffer[kCursorColorSlot] = 0x7FFF;
  StartGmapCursor(3, kWorldMapCursorTileValue, kWorldMapCursorPalette, nullptr);
  EXPECT_EQ(gPaletteBuffer[kCursorColorSlot], 0x7FFF) << "set up in its first frame";
  // Frames 1 to 3 show step 0 and frame 4 step 1; frame 64 is back at step 0, so 70 frames run
  // past the wrap.
  for (int frame = 1; frame <= 70; ++frame) {
    Frame();
    EXPECT_EQ(gPaletteBuffer[kCursorColorSlot], CursorTestColor(frame / 4 % 16)) << "frame " << frame;
  }
}

TEST_F(WorldMapCursorTest, ItIsDrawnAboveItsPointAgainstTheCameraWhileShown) {
  PutColors();
  Proc* proc = StartGmapCursor(3, kWorldMapCursorTileValue, kWorldMapCursorPalette, nullptr);
  WorldMapState& state = GetWorldMapState();
  state.cameraX = 20;
  state.cameraY = 10;
  PutCursor(100, 60);
  Frame();
  Frame();
  EXPECT_TRUE(QueuedInLayer(kWorldMapCursorLayer).empty()) << "hidden";
  state.cursorShown = 1;
  Frame();
  const std::vector<QueuedSprite> queued = QueuedInLayer(kWorldMapCursorLayer);
  ASSERT_EQ(queued.size(), 1u);
  // The camera is subtracted: 100 - 20. On y the sprite also sits 16 pixels above its point,
  // giving 34.
  EXPECT_EQ(queued[0].x, 80);
  EXPECT_EQ(queued[0].y, 60 - 16 - 10);
  EXPECT_EQ(queued[0].tileBase, 150 + kWorldMapCursorPalette * 4096 + 0x800) << "tile 150, priority 2";
  const WorldMapCursor* cursor = ProcUserArea<WorldMapCursor>(proc);
  // The process remembers the map position in 1/256 pixels, without the camera.
  EXPECT_EQ(cursor->previousX, 100 * 256);
  EXPECT_EQ(cursor->shown, 1);
}

TEST_F(WorldMapCursorTest, WithoutItsColoursTheCursorKeepsItsPalette) {
  StderrCapture log;
  gPaletteBuffer[kCursorColorSlot] = 0x1234;
  StartGmapCursor(3, kWorldMapCursorTileValue, kWorldMapCursorPalette, nullptr);
  // Ten frames pass two colour changes, at frames 4 and 8, so a message repeated at each change
  // would show up.
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_EQ(gPaletteBuffer[kCursorColorSlot], 0x1234);
  const std::string text = log.Take();
  EXPECT_NE(text.find("colours lie outside the ROM"), std::string::npos) << text;
  // The first and last match coincide just when the text occurs once; the check before it rules
  // out both being npos.
  EXPECT_EQ(text.find("colours lie outside the ROM"), text.rfind("colours lie outside the ROM")) << "once";
}

TEST_F(WorldMapCursorTest, AGlideEasesTheCursorToItsTargetAndEnds) {
  struct GlideCase {
    int power;
    int frames;
  };
  for (const GlideCase& c : {GlideCase{0, 4}, GlideCase{0, 2}, GlideCase{2, 10}}) {
    SCOPED_TRACE(testing::Message() << "power " << c.power << " over " << c.frames);
    PutCursor(16, 40);
    // With no start point given, the glide begins at the cursor's current position, here 16,40.
    StartWorldMapCursorGlide(nullptr, {48, 8}, c.frames, c.power, nullptr);
    for (int frame = 1; frame < c.frames; ++frame) {
      Frame();
      // The eased fraction is in 1/4096: 4096 would be the whole 32 pixels, added on x and taken
      // off on y.
      const int32_t f = PowerEaseOut12(frame, c.frames, c.power);
      EXPECT_EQ(GetWorldMapState().cursorX, 16 * 256 + 32 * 256 * f / 4096) << "frame " << frame;
      EXPECT_EQ(GetWorldMapState().cursorY, 40 * 256 - 32 * 256 * f / 4096) << "frame " << frame;
      EXPECT_TRUE(IsWorldMapCursorGliding());
    }
    // The last of the glide's frames lands exactly on the target and ends the process, so the next
    // case starts with none running.
    Frame();
    EXPECT_FALSE(IsWorldMapCursorGliding());
    EXPECT_EQ(GetWorldMapState().cursorX, 48 * 256);
    EXPECT_EQ(GetWorldMapState().cursorY, 8 * 256);
  }
}

TEST_F(WorldMapCursorTest, EndingAGlideEarlyCompletesIt) {
  PutCursor(200, 100);
  const WorldMapPoint from{0, 0};
  StartWorldMapCursorGlide(&from, {40, 20}, 8, 0, nullptr);
  Frame();
  // One of 8 frames at power 0 covers an eighth of 40 pixels. Starting from the cursor's own 200
  // would give 180 instead.
  EXPECT_EQ(GetWorldMapState().cursorX, 5 * 256) << "from the given point";
  EndWorldMapCursorGlide();
  EXPECT_FALSE(IsWorldMapCursorGliding());
  EXPECT_EQ(GetWorldMapState().cursorX, 40 * 256);
  EXPECT_EQ(GetWorldMapState().cursorY, 20 * 256);
}

}  // namespace
