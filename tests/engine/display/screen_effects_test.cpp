/*
 * Drives brightness fades, palette blends, background rotation, bitmap blits and the background
 * animation player, and checks the palette buffer, register shadows and video memory they leave.
 * Fades, blends and the player are procs: a start call spawns one, and nothing moves on until
 * Frame walks proc trees 3 and 4. The tests therefore count walks and compare the colour after
 * each one with the level worked out by hand. The rotation and bitmap helpers act at once and need
 * no frames.
 */
#include "engine/display/screen_effects.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr ProcCommand kScreenEffectsParentScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class ScreenEffectsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
  }
  // Walks both trees because the effects are not all in one: a proc given a parent or tree 3 runs
  // in the first walk, and others may sit in tree 4. The order is fixed, so frame counts are
  // repeatable.
  static void Frame() {
    ProcRunTree(gProcTreeRoots[3]);
    ProcRunTree(gProcTreeRoots[4]);
  }
  static int Red(int color) { return gPaletteBuffer[color] & 31; }
};

TEST_F(ScreenEffectsTest, FadeInFromBlackTakes128OverTheSpeed) {
  for (int speed : {16, 2}) {
    SCOPED_TRACE(testing::Message() << "speed " << speed);
    ProcSystemInit();
    gPaletteBuffer[5] = 0x7FFF;
    gPaletteBuffer[16 * 17 + 5] = 0x7FFF;
    gDisplayRegisterShadow.displayControl = 0x1F00;
    // Each step adds speed to a level that ends at 128. At speed 16 the first step gives red 31 x
    // 32 / 256 = 3 and the fade takes 8 frames; at speed 2 it gives 0 and takes 64.
    StartBrightnessFadeIn(speed);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0);  // hidden until the first step
    int frames = 0;
    while (IsBrightnessFadeInRunning() && frames < 200) {
      Frame();
      ++frames;
      if (frames == 1) {
        EXPECT_EQ(Red(5), 31 * 2 * speed / 256);
      }
    }
    EXPECT_EQ(frames, 128 / speed);
    EXPECT_EQ(gPaletteBuffer[5], 0x7FFF);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x1F00);
  }
}

TEST_F(ScreenEffectsTest, BackgroundOnlyFadeOutLeavesTheSprites) {
  // Bank 3 belongs to the backgrounds and bank 20 to the sprites, whose palettes start at bank 16.
  // Both start white, so only the range that the fade covers can turn black.
  gPaletteBuffer[3 * 16 + 1] = 0x7FFF;
  gPaletteBuffer[20 * 16 + 1] = 0x7FFF;
  StartBrightnessFadeOutBgOnly(32);  // yields in its start
  Frame();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x1F00);
  while (IsBrightnessFadeOutRunning()) Frame();
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 1], 0);
  EXPECT_EQ(gPaletteBuffer[20 * 16 + 1], 0x7FFF);
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x1000);  // only the sprites stay on
}

TEST_F(ScreenEffectsTest, WhiteFadesAndSpeedsThatDoNotDivide128EndAtTheirLevel) {
  gPaletteBuffer[7] = 0;
  // The red values are 31 x 48 / 128 = 11, then 31 x 96 / 128 = 23. The next level would be 144,
  // so it is held at 128 and gives exactly 31.
  StartBrightnessFadeOutToWhite(48);  // levels 48, 96, then held at 128
  std::vector<int> reds;
  while (IsBrightnessFadeOutRunning() && reds.size() < 10) {
    Frame();
    reds.push_back(Red(7));
  }
  EXPECT_EQ(reds, (std::vector<int>{11, 23, 31}));
  gPaletteBuffer[7] = 0x7FFF;
  StartChildBrightnessFadeInFromWhite(64, ProcSpawn(kScreenEffectsParentScript, 3));
  Frame();
  EXPECT_EQ(Red(7), 31);
  gPaletteBuffer[8] = 0;
  // Colour 8 changes after the fade's first step, so the palettes are captured again for the
  // second step to work from. That step reaches 64 + 64 = 128 and ends the fade on the new colour.
  SnapshotPalettesForFade();
  Frame();
  EXPECT_EQ(Red(8), 0);
  EXPECT_FALSE(IsBrightnessFadeInRunning());
}

TEST_F(ScreenEffectsTest, EndingFadesAndLayerAndBackdropHelpers) {
  StartBrightnessFadeIn(2);
  StartBrightnessFadeOut(2);
  EndBrightnessFades();
  EXPECT_FALSE(IsBrightnessFadeInRunning());
  EXPECT_FALSE(IsBrightnessFadeOutRunning());
  SetBackdropColor(31, 0, 0);
  EXPECT_EQ(gPaletteBuffer[0], 0x001F);
  // Each channel is cut to five bits, so 33 becomes 1 and does not spill into green.
  SetBackdropColor(33, 2, 31);
  EXPECT_EQ(gPaletteBuffer[0], 1 + 2 * 32 + 31 * 1024);
  PaletteUploadRequest() = 0;
  ClearPaletteBuffer();
  EXPECT_EQ(gPaletteBuffer[0], 0);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  gDisplayRegisterShadow.displayControl = 0x2041;
  // Only the five layer bits, 0x1F00, are set and cleared. The mode bits and the window bit in
  // 0x2041 survive both calls.
  ShowAllLayers();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x3F41);
  HideAllLayers();
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x2041);
}

TEST_F(ScreenEffectsTest, PaletteBlendPulsesBetweenTwoSets) {
  std::vector<uint16_t> a(32, 0x0008), b(32, 0x7FFF);  // red 8 and 31
  // The weight w equals t up to 128 and 256 - t after that. Frame 1 has t = 32, so red is (8 x 96
  // + 31 x 32) / 128 = 13. Red 8 shows twice because both t = 256 and the restart at 0 have weight
  // 0.
  StartPaletteBlendProc(a.data(), b.data(), 32, 30, 2, ProcTree(3));
  std::vector<int> reds;
  for (int frame = 0; frame < 11; ++frame) {
    Frame();
    reds.push_back(Red(30 * 16 + 4));
  }
  // t = 32 .. 256, then past 256 back to 0; red = (8 x (128 - w) + 31 x w) / 128.
  EXPECT_EQ(reds, (std::vector<int>{13, 19, 25, 31, 25, 19, 13, 8, 8, 13, 19}));
  EXPECT_EQ(Red(31 * 16 + 15), 19);
  EndPaletteBlendProc();
  EXPECT_EQ(ProcCountByScript(nullptr), 0);
}

TEST_F(ScreenEffectsTest, RotationSetUpScaleAndOrigin) {
  ConfigureBgRotation(2, 0, 120, 80, 256, 256);
  const AffineShadow& bg2 = gDisplayRegisterShadow.bg2Affine;
  EXPECT_EQ(bg2.pa, 256);
  EXPECT_EQ(bg2.pb, 0);
  EXPECT_EQ(bg2.pd, 256);
  EXPECT_EQ(bg2.x, 120 * 256);
  EXPECT_EQ(bg2.y, 80 * 256);
  // A full turn is 4096 steps. The entries are 65536 / zoom: 65536 / 512 = 128 for the x zoom in
  // pb, and 65536 / 4 = 16384 for the y zoom in pc. At a quarter turn the cosine entries pa and pd
  // are 0.
  ConfigureBgRotation(3, 1024, 0, 0, 512, 2);  // a quarter turn; a zoom below 5 counts as 4
  const AffineShadow& bg3 = gDisplayRegisterShadow.bg3Affine;
  EXPECT_EQ(bg3.pa, 0);
  EXPECT_EQ(bg3.pb, -128);
  EXPECT_EQ(bg3.pc, 16384);
  EXPECT_EQ(bg3.pd, 0);
  // Factors are in 256ths, so pb doubles and pc halves.
  ScaleBgRotation(3, 512, 128);
  EXPECT_EQ(bg3.pb, -256);
  EXPECT_EQ(bg3.pc, 8192);
  ConfigureBgRotation(2, 0, 0, 0, 256, 256);
  OffsetBgRotationOrigin(2, 10, 20, 30, 40);  // screen (10, 20) shows texture (30, 40)
  EXPECT_EQ(bg2.x, 256 * 30 - 256 * 10);
  EXPECT_EQ(bg2.y, 256 * 40 - 256 * 20);
  ConfigureBgRotationFine(2, 0, 64 * 256, 0, 512, 8192);  // scales below 1024 count as 1024
  EXPECT_EQ(bg2.pa, 16384);                               // 16777216 / 1024 = 64.0
  EXPECT_EQ(bg2.pd, 2048);                                // 16777216 / 8192 = 8.0
  EXPECT_EQ(bg2.x, 64 * 256);
  // Factors are in 65536ths. The first, a quarter, acts on pd (2048 to 512) and the second, a
  // half, on pa (16384 to 8192), so the argument order is crossed compared with ScaleBgRotation.
  ScaleBgRotationFine(2, 65536 / 4, 65536 / 2);
  EXPECT_EQ(bg2.pa, 8192);
  EXPECT_EQ(bg2.pd, 512);
  // The texture origin is added as given, without the x 256 of the plain version, and the screen
  // part is divided by 256: -8192 x 4 / 256 + 100 = -28.
  OffsetBgRotationOriginFine(2, 4, 0, 100, 200);
  EXPECT_EQ(bg2.x, -8192 * 4 / 256 + 100);
  EXPECT_EQ(bg2.y, 200);
}

TEST_F(ScreenEffectsTest, BitmapBlitsCopyPixelPairsInsideThePage) {
  // A 6 x 4 image: pixel (x, y) = 10 y + x + 1.
  std::vector<uint8_t> image(4 + 24);
  image[0] = 6;
  image[2] = 4;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) image[4 + y * 6 + x] = static_cast<uint8_t>(10 * y + x + 1);
  }
  uint8_t* page1 = ConsoleAddress<uint8_t>(kVramBase + 0xA000);
  // Video memory is written in 16-bit units, so the target x 3 and the width 3 are rounded down to
  // even numbers. The source x is not rounded: the first pixel is (1, 1), which is 10 + 1 + 1 =
  // 12.
  BlitToBitmapPage(1, image.data(), 3, 2, 1, 1, 3, 2);  // x 2, width 2
  EXPECT_EQ(page1[2 * 240 + 2], 12);
  EXPECT_EQ(page1[2 * 240 + 3], 13);
  EXPECT_EQ(page1[2 * 240 + 4], 0);
  EXPECT_EQ(page1[3 * 240 + 2], 22);
  EXPECT_EQ(page1[4 * 240 + 2], 0);
  // Only columns 236 to 239 and rows 158 and 159 fit on the page, so the last pixel of row 158 is
  // (3, 0), with value 4. A width of 0, as in the next blit, draws nothing.
  BlitToBitmapPage(0, image.data(), 236, 158, 0, 0, -1, 0);  // the image's own size, clipped at the page
  const uint8_t* page0 = ConsoleAddress<uint8_t>(kVramBase);
  EXPECT_EQ(page0[158 * 240 + 239], 4);
  EXPECT_EQ(page0[159 * 240 + 236], 11);
  EXPECT_EQ(page0[160 * 240 + 236], 0);  // no row 160
  EXPECT_EQ(page0[159 * 240 + 240], 0);  // nor column 240
  BlitToBitmapPage(0, image.data(), 0, 0, 0, 0, 0, 4);
  EXPECT_EQ(page0[0], 0);
  // x 7 is rounded down to 6, so columns 6 to 9 are filled. The low byte of the colour pair goes
  // to the even column.
  FillBitmapRect(1, 7, 0, 4, 2, 0xBBAA);
  EXPECT_EQ(page1[6], 0xAA);
  EXPECT_EQ(page1[9], 0xBB);
  EXPECT_EQ(page1[240 + 9], 0xBB);
  EXPECT_EQ(page1[10], 0);
}

// ---- Background animation player ----

const uint8_t kBlock[2 + 2] = {0, 0, 5, 0};  // one map entry: 5
const uint16_t kPaletteOne[16] = {1};
const uint16_t kPaletteTwo[16] = {2};
const uint16_t kPaletteThree[16] = {3};

uint8_t gTilesA[64];
uint8_t gTilesB[64];

class BgAnimTest : public ScreenEffectsTest {
 protected:
  void SetUp() override {
    ScreenEffectsTest::SetUp();
    ConfigureBackgrounds(nullptr);
    std::memset(gTilesA, 0xA1, sizeof gTilesA);
    std::memset(gTilesB, 0xB2, sizeof gTilesB);
  }
  // The palette bank 4's first colour after each frame until the player ends.
  static std::vector<int> ColoursShown(int limit = 20) {
    std::vector<int> shown;
    // The test for a running player comes before the frame, so the frame in which it ends is
    // listed too. The limit stops scripts that loop forever.
    while (IsSpriteScriptRunning() && static_cast<int>(shown.size()) < limit) {
      Frame();
      shown.push_back(gPaletteBuffer[4 * 16]);
    }
    return shown;
  }
};

TEST_F(BgAnimTest, TileAndMapCommandsAlternateTheTwoPages) {
  const BgAnimCommand script[] = {
      {kBgAnimTiles, gTilesA, 64, 0}, {kBgAnimMap, kBlock, 0, 1},  {kBgAnimTiles, gTilesB, 64, 0},
      {kBgAnimMap, kBlock, 0, 0},     {kBgAnimEnd, nullptr, 0, 0},
  };
  // The position is negated into a scroll offset modulo 256: x 8 gives 248 and y -3 gives 3. A
  // page size of -1 puts the two tile pages 0x4000 bytes apart.
  StartSpriteScriptProc(script, 2, 8, -3, 0, -1, 6, nullptr, nullptr);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].x, 248);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[2].y, 3);
  const uint8_t* vram = ConsoleAddress<uint8_t>(kVramBase);
  Frame();  // tiles A into page 1
  EXPECT_EQ(vram[0x4000], 0xA1);
  Frame();  // the map, with page 1's first tile (0x4000 / 32 = 512) and palette 6
  EXPECT_EQ(BgMapBuffer(2)[0], 6 * 4096 + 512 + 5);
  EXPECT_EQ(BgMapUploadFlags() & 4, 4);
  Frame();  // the map's second frame
  EXPECT_EQ(vram[0], 0);
  Frame();  // tiles B into page 0
  EXPECT_EQ(vram[0], 0xB2);
  Frame();
  EXPECT_EQ(BgMapBuffer(2)[0], 6 * 4096 + 5);
  EXPECT_TRUE(IsSpriteScriptRunning());
  Frame();  // the end command stops the player
  Frame();
  EXPECT_FALSE(IsSpriteScriptRunning());
}

TEST_F(BgAnimTest, LoopsRepeatTheirBodyByCountUnlessLoopingIsOff) {
  const BgAnimCommand script[] = {
      {kBgAnimLoopStart, nullptr, 0, 0},     {kBgAnimPalette, kPaletteOne, 1, 0},
      {kBgAnimPalette, kPaletteTwo, 1, 0},   {kBgAnimLoopEnd, nullptr, 0, 1},
      {kBgAnimPalette, kPaletteThree, 1, 1}, {kBgAnimEnd, nullptr, 0, 0},
  };
  // A loop end with count 1 plays the body once more. Loop commands use no frame of their own, so
  // the colours follow without a gap. The last four 3s are the palette's two frames and two more
  // while the end command stops the player.
  StartSpriteScriptProc(script, 1, 0, 0, 0, 0, 4, nullptr, ProcTree(3));
  EXPECT_EQ(ColoursShown(), (std::vector<int>{1, 2, 1, 2, 3, 3, 3, 3}));
  StartSpriteScriptProc(script, 1, 0, 0, 0, 0, 4, nullptr, ProcTree(3));
  SetSpriteScriptLooping(false);
  EXPECT_EQ(ColoursShown(), (std::vector<int>{1, 2, 3, 3, 3, 3}));
  const BgAnimCommand forever[] = {
      {kBgAnimLoopStart, nullptr, 0, 0},   {kBgAnimPalette, kPaletteOne, 1, 0},
      {kBgAnimPalette, kPaletteTwo, 1, 0}, {kBgAnimLoopEnd, nullptr, 0, 255},
      {kBgAnimEnd, nullptr, 0, 0},
  };
  // Count 255 repeats without end, so the limit of 9 frames stops the listing and the player has
  // to be ended by hand.
  StartSpriteScriptProc(forever, 1, 0, 0, 0, 0, 4, nullptr, ProcTree(3));
  EXPECT_EQ(ColoursShown(9), (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1}));
  EndSpriteScriptProc();
  EXPECT_FALSE(IsSpriteScriptRunning());
}

int gCallbackCalls;
uint8_t gSkipFrames;
uint8_t CountingCallback(Proc*) {
  ++gCallbackCalls;
  return gSkipFrames;
}

TEST_F(BgAnimTest, StopWaitsForResumeAndTheCallbackCanSkipFrames) {
  const BgAnimCommand script[] = {
      {kBgAnimPalette, kPaletteOne, 1, 0}, {kBgAnimStop, nullptr, 0, 0}, {kBgAnimCallback, nullptr, 0, 0},
      {kBgAnimPalette, kPaletteTwo, 1, 0}, {kBgAnimEnd, nullptr, 0, 0},
  };
  gCallbackCalls = 0;
  gSkipFrames = 0;
  StartSpriteScriptProc(script, 1, 0, 0, 0, 0, 4, CountingCallback, nullptr);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(gPaletteBuffer[4 * 16], 1);  // held at the stop command
  gSkipFrames = 1;
  ResumeSpriteScript();
  Frame();
  EXPECT_EQ(gPaletteBuffer[4 * 16], 1);  // the callback skipped the frame
  gSkipFrames = 0;
  // The stop and callback commands use no frame of their own, so this single frame passes both and
  // still reaches the second palette.
  Frame();
  EXPECT_EQ(gPaletteBuffer[4 * 16], 2);
  EXPECT_EQ(gCallbackCalls, 6);  // five frames and one command
}

TEST_F(BgAnimTest, EndAndClearResetsTheBackground) {
  const BgAnimCommand script[] = {
      {kBgAnimTiles, gTilesA, 64, 0},
      {kBgAnimMap, kBlock, 0, 0},
      {kBgAnimEndAndClear, nullptr, 0, 0},
  };
  SetBgTileBase(3, 0x4000);
  // Tiles go to base 0x4000, plus page 0x8000, plus offset 0x100. Map entries have ten tile bits,
  // so tile 0x8100 / 32 = 1032 does not fit; with the tile base moved to 0xC000 it is stored as
  // 1032 - 1024 = 8.
  StartSpriteScriptProc(script, 3, 0, 0, 0x100, 0x8000, 2, nullptr, nullptr);
  Frame();
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kVramBase + 0x4000 + 0x8000 + 0x100), 0xA1);  // page 1
  Frame();
  EXPECT_EQ(BgTileBaseOffset(3), 0xC000);  // a 32 KB page moves the tile base to it
  EXPECT_EQ(BgMapBuffer(3)[0], 2 * 4096 + (0x8000 + 0x100) / 32 % 1024 + 5);
  // Drops the upload request that the map command made, so the flag seen after the next frame can
  // only come from the clearing.
  CancelBgMapUpload(0xF);
  Frame();
  EXPECT_EQ(BgTileBaseOffset(3), 0x4000);
  EXPECT_EQ(BgMapBuffer(3)[0], 0);
  EXPECT_EQ(BgMapUploadFlags() & 8, 8);
  Frame();
  EXPECT_FALSE(IsSpriteScriptRunning());
}

TEST_F(BgAnimTest, AScriptIsReadNoFurtherThanItsEndCommand) {
  // Exactly as long as its commands, on the heap: the sanitizer build reports
  // any read past the end command, at the start as while playing.
  const std::vector<BgAnimCommand> script = {
      {kBgAnimPalette, kPaletteOne, 1, 1},
      {kBgAnimPalette, kPaletteTwo, 1, 0},
      {kBgAnimEnd, nullptr, 0, 0},
  };
  StartSpriteScriptProc(script.data(), 1, 0, 0, 0, 0, 4, nullptr, nullptr);
  EXPECT_EQ(ColoursShown(), (std::vector<int>{1, 1, 2, 2, 2}));  // the last frame ends the player
  EXPECT_FALSE(IsSpriteScriptRunning());
}

}  // namespace
