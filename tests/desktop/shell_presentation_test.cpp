/*
 * Checks how a game frame becomes the picture in the window. The first tests need no window: they
 * call the width, rectangle and filter overlay calculations with given sizes and compare exact
 * results. The fixture tests start a shell, set the window size, pass a frame through PresentFrame
 * and then look at the window's pixels, the stored last frame or the frame width. The order
 * matters, since a resize or a changed setting shows only in what is presented or applied after
 * it.
 */
#include "desktop/shell_presentation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "desktop/last_frame.h"
#include "desktop/osd_message.h"
#include "desktop/platform.h"
#include "desktop/settings.h"
#include "port/video/widescreen.h"
#include "tests/desktop/shell_fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kShellPresentationWhite = 0xFFFFFFFF;

// Red is the lowest byte of a pixel, then green, blue and alpha: 0xFFE5E5FF is full red with green
// and blue at 229.
uint8_t Red(uint32_t pixel) { return pixel & 0xFF; }

// The fixed modes ignore the aspect, so 16:10 gives 256 even at 1.5. Auto follows it but stays
// within 240 to 320: an aspect of 1.0 still gives 240, and 3.0 gives 320.
TEST(FrameWidthForModeTest, FixedModesAndAutoFollowingTheAspect) {
  const struct {
    int mode;
    double aspect;
    int width;
  } cases[] = {
      {kWidescreenOff, 16.0 / 9, 240},  {kWidescreen16x10, 1.5, 256}, {kWidescreen16x9, 1.5, 284},
      {kWidescreen2x1, 1.5, 320},       {kWidescreenAuto, 1.5, 240},  {kWidescreenAuto, 1.0, 240},
      {kWidescreenAuto, 16.0 / 9, 284},  // 284.9 -> 284
      {kWidescreenAuto, 1.62, 258},      // 259.7 -> 259, rounded down to even
      {kWidescreenAuto, 2.0, 320},      {kWidescreenAuto, 3.0, 320},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FrameWidthForMode(c.mode, c.aspect), c.width) << c.mode << " " << c.aspect;
}

// The scale is the smaller of output width / frame width and output height / 160. For 1920 x 1080
// and a 240 frame that is min(8, 6.75) = 6.75, so 1620 x 1080 with (1920 - 1620) / 2 = 150 at each
// side.
TEST(LetterboxRectTest, ScalesToFitCentredAndRoundsDownForIntegerScaling) {
  const struct {
    int outputWidth, outputHeight, frameWidth;
    bool integer;
    PictureRect rect;
  } cases[] = {
      {1920, 1080, 240, false, {150, 0, 1620, 1080}},  // 6.75
      {1920, 1080, 240, true, {240, 60, 1440, 960}},   // 6
      {1920, 1080, 320, true, {0, 60, 1920, 960}},     // 6, exact
      {200, 100, 240, true, {25, 0, 150, 100}},        // below 1: not rounded
      {801, 480, 240, false, {40, 0, 720, 480}},       // odd margin rounds down
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LetterboxRect(c.outputWidth, c.outputHeight, c.frameWidth, c.integer), c.rect)
        << c.outputWidth << "x" << c.outputHeight << " " << c.frameWidth << " " << c.integer;
  }
}

std::vector<uint32_t> ShellPresentationOverlay(int filter, int frameWidth, int width, int height) {
  // The vector starts at zero, so a pixel the builder left out would differ from white and from
  // the grid colour.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  BuildFilterOverlay(filter, frameWidth, width, height, pixels.data());
  return pixels;
}

TEST(FilterOverlayTest, LcdDarkensTheGridBetweenConsolePixelsFromTwiceTheSize) {
  // Magnification 3: the last third of each console pixel, both ways.
  const std::vector<uint32_t> three = ShellPresentationOverlay(kFilterLcd, 240, 720, 480);
  const uint32_t grid = 0xFFB7B7B7;  // 0.72 x 255 = 183
  EXPECT_EQ(three[0], kShellPresentationWhite);
  EXPECT_EQ(three[1], kShellPresentationWhite);
  EXPECT_EQ(three[2], grid);
  EXPECT_EQ(three[2 * 720], grid);
  // Row 1, column 4 is the middle of a 3 x 3 cell, since 4 mod 3 = 1. The last pixel is on both a
  // dark row and a dark column, yet is darkened only once.
  EXPECT_EQ(three[1 * 720 + 4], kShellPresentationWhite);
  EXPECT_EQ(three[479 * 720 + 719], grid);

  // From 4x on the grid keeps to the last fifth.
  const std::vector<uint32_t> four = ShellPresentationOverlay(kFilterLcd, 240, 960, 640);
  // Column 2 covers 0.5 to 0.75 of the console pixel and stays clear; column 3 covers 0.75 to 1
  // and takes the dark line.
  EXPECT_EQ(four[2], kShellPresentationWhite);
  EXPECT_EQ(four[3], grid);

  // Below 2x nothing is darkened.
  for (uint32_t pixel : ShellPresentationOverlay(kFilterLcd, 240, 360, 240))
    ASSERT_EQ(pixel, kShellPresentationWhite);
}

TEST(FilterOverlayTest, CrtDimsBetweenLinesAndTintsColumnsInTurn) {
  const std::vector<uint32_t> crt = ShellPresentationOverlay(kFilterCrt, 240, 720, 480);
  // Row 1 is the middle of console line 0: full brightness there.
  EXPECT_EQ(crt[720 + 0], 0xFFE5E5FFu);  // red 255, green and blue 0.9 x 255 = 229
  // The tint goes by output column, not console pixel: columns 0, 1 and 2 keep red, green and blue
  // in full and dim the other two.
  EXPECT_EQ(crt[720 + 1], 0xFFE5FFE5u);
  EXPECT_EQ(crt[720 + 2], 0xFFFFE5E5u);
  // Row 0: s = 0.68 + 0.32 x sin(pi / 6) = 0.84; 214 and 0.756 x 255 = 192.
  EXPECT_EQ(crt[0], 0xFFC0C0D6u);
}

class PresentationTest : public ShellTest {
 protected:
  void PresentFrame(const std::vector<uint32_t>& frame, int width) {
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(PumpEventsAndPresent(frame.data(), width, kFrameHeight));
    PresentMainWindow(false);
  }
};

TEST_F(PresentationTest, PictureIsLetterboxedPixelForPixel) {
  Start("[video]\nwindow_scale = 2\n");
  std::vector<uint32_t> frame(240 * kFrameHeight);
  for (int y = 0; y < kFrameHeight; ++y) {
    // Each pixel is unique, with x in green and y in red, so a shifted or swapped one is caught.
    // The 0x80 in blue keeps even pixel (0, 0) apart from the black bars.
    for (int x = 0; x < 240; ++x) frame[y * 240 + x] = 0xFF000000u | (x << 8) | y | 0x800000u;
  }
  ResizeMainWindow(800, 480);  // scale 3: 720 x 480 at (40, 0)
  PresentFrame(frame, 240);
  int width = 0;
  std::vector<uint32_t> drawn = ReadMainWindow(&width);
  ASSERT_EQ(width, 800);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      const uint32_t expected = (x < 40 || x >= 760) ? kBlack : frame[(y / 3) * 240 + (x - 40) / 3];
      // ASSERT stops at the first wrong pixel instead of reporting up to 384000 of them.
      ASSERT_EQ(drawn[y * 800 + x], expected) << x << "," << y;
    }
  }

  // Integer scaling: 800 x 500 would allow 3.125; 3 leaves black rows.
  ActiveSettings().integer_scaling = true;
  // The picture stays 720 x 480, so the 20 spare rows split into 10 above and 10 below: it fills
  // rows 10 to 489 and columns 40 to 759.
  ResizeMainWindow(800, 500);
  PresentFrame(frame, 240);
  drawn = ReadMainWindow(&width);
  EXPECT_EQ(drawn[9 * 800 + 400], kBlack);
  EXPECT_EQ(drawn[10 * 800 + 40], frame[0]);
  EXPECT_EQ(drawn[489 * 800 + 759], frame[159 * 240 + 239]);
  EXPECT_EQ(drawn[490 * 800 + 400], kBlack);
}

TEST_F(PresentationTest, FilterOverlayMultipliesThePicture) {
  Start("[video]\nwindow_scale = 3\nfilter = lcd\n");
  ResizeMainWindow(720, 480);
  const std::vector<uint32_t> white(240 * kFrameHeight, kShellPresentationWhite);
  PresentFrame(white, 240);
  int width = 0;
  const std::vector<uint32_t> drawn = ReadMainWindow(&width);
  EXPECT_EQ(Red(drawn[0]), 255);
  // White times the grid colour leaves the grid's own value, 0xB7 = 183.
  EXPECT_EQ(Red(drawn[2]), 183);
  EXPECT_EQ(Red(drawn[2 * 720]), 183);
  EXPECT_EQ(Red(drawn[4 * 720 + 3]), 255);
}

TEST_F(PresentationTest, OnScreenMessageSitsInADimmedBoxAtTheTopLeft) {
  Start("[video]\nwindow_scale = 3\n");
  ResizeMainWindow(720, 480);  // k = 2
  ShowOsdMessage("State 1 saved");
  const std::vector<uint32_t> white(240 * kFrameHeight, kShellPresentationWhite);
  PresentFrame(white, 240);
  int width = 0;
  const std::vector<uint32_t> drawn = ReadMainWindow(&width);
  // Box: (16, 16), 16 + 13 x 16 = 224 wide, 32 high; black at alpha 170 over white.
  EXPECT_EQ(Red(drawn[16 * 720 + 16]), 85);
  // The last pixel inside the box: 16 + 224 - 1 = 239 across and 16 + 32 - 1 = 47 down. The dimmed
  // white is 255 - 170 = 85.
  EXPECT_EQ(Red(drawn[47 * 720 + 239]), 85);
  EXPECT_EQ(Red(drawn[15 * 720 + 16]), 255);
  EXPECT_EQ(Red(drawn[16 * 720 + 240]), 255);
  // The text, in white, from (24, 24) at twice the font's size.
  int lit = 0;
  for (int y = 24; y < 40; ++y) {
    for (int x = 24; x < 24 + 13 * 16; ++x) lit += Red(drawn[y * 720 + x]) == 255;
  }
  // Only text can reach 255 inside the box, as its background is 85. The low bound keeps the test
  // independent of the exact letter shapes.
  EXPECT_GT(lit, 100);
}

TEST_F(PresentationTest, NewFrameWidthKeepsThePictureCentred) {
  Start();
  const std::vector<uint32_t> white(240 * kFrameHeight, kShellPresentationWhite);
  PresentFrame(white, 240);
  // Widening the texture keeps the last picture, moved by (320 - 240) / 2 = 40 columns, with black
  // on both sides.
  ASSERT_TRUE(EnsureFrameTexture(320));
  ASSERT_EQ(LastFrameWidth(), 320);
  const uint32_t* row = LastFramePixels() + 80 * 320;
  EXPECT_EQ(row[39], kOpaqueBlack);
  EXPECT_EQ(row[40], kShellPresentationWhite);
  EXPECT_EQ(row[279], kShellPresentationWhite);
  EXPECT_EQ(row[280], kOpaqueBlack);
}

TEST_F(PresentationTest, AutoWidescreenFollowsTheWindowShapeFromTheNextFrame) {
  Start("[video]\nwindow_scale = 1\nwidescreen = auto\n");
  EXPECT_EQ(FrameWidth(), 240);
  ResizeMainWindow(1280, 720);
  const std::vector<uint32_t> frame(240 * kFrameHeight, kShellPresentationWhite);
  // The frame is still 240 wide; presenting it in the new 16:9 window is what moves FrameWidth to
  // 284 for the frame after.
  PresentFrame(frame, 240);
  EXPECT_EQ(FrameWidth(), 284);

  ActiveSettings().widescreen = kWidescreen16x10;
  // A changed mode takes effect here without another frame being presented.
  ApplyDisplaySettings();
  EXPECT_EQ(FrameWidth(), 256);
}

}  // namespace
