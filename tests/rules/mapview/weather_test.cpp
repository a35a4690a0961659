/*
 * Checks the map weather: the sprites and line hook each kind sets up, the moving particles, and
 * the colours written while the picture is drawn. SetWeather comes first, since it reserves the
 * sprites at the head of the sprite buffer that the particle task needs. The tests then set the
 * play frame counter, which decides what part of the work a call of the task does, and call
 * UploadSpriteHead to see the result in sprite memory. Line hooks are called by hand with the line
 * counter set, and their writes are read from palette memory.
 */
#include "rules/mapview/weather.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/interrupts.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/video/widescreen.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/map/map_fixture.h"

namespace {

uint16_t* PaletteRam() { return ConsoleAddress<uint16_t>(kPaletteBase); }
SpriteEntry* Oam() { return ConsoleAddress<SpriteEntry>(kOamBase); }

// A plain chapter 1 is loaded: kind 5 applies the chapter's map palette.
class WeatherTest : public MapTest {
 protected:
  // Starts with no sprites reserved, so the counts the tests read come from SetWeather.
  void SetUp() override {
    MapTest::SetUp();
    AddChapterMap(1, MapPlan{});
    LoadMap(1);
    ProcSystemInit();
    ResetSpriteLists();
    SplitSpriteBuffer(0);
  }
  // The hook is global and would otherwise stay installed after the test.
  void TearDown() override { SetHBlankHookB(nullptr); }

  // The hooks take their line from the line counter register, so it is set before the call.
  static void AtLine(int line, void (*hook)()) {
    Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
    hook();
  }
};

// Nothing is reset between the rows, so each kind also has to undo the one before: kind 4 must
// drop the gradient hook of kind 3, and kind 7 the 32 sprites of kind 6.
TEST_F(WeatherTest, EachKindReservesItsSpritesAndLineHook) {
  struct Case {
    int kind;
    int reserved;
    void (*hook)();
  };
  const Case cases[] = {
      {0, 0, nullptr},  {1, 32, nullptr}, {2, 32, nullptr}, {3, 0, &WeatherBackdropGradientLine},
      {4, 32, nullptr}, {6, 32, nullptr}, {7, 0, nullptr},  {200, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    SetWeather(c.kind);
    EXPECT_EQ(gPlayState.weather, static_cast<uint8_t>(c.kind));
    EXPECT_EQ(GetSpriteHeadCount(), c.reserved);
    EXPECT_EQ(kHBlankHookB.Get(), c.hook);
  }
}

TEST_F(WeatherTest, KindFiveThenZeroRemovesTheGlow) {
  SetWeather(5);
  EXPECT_EQ(GetSpriteHeadCount(), 16);
  EXPECT_EQ(kHBlankHookB.Get(), &WeatherGlowLine);
  SetWeather(0);
  EXPECT_EQ(GetSpriteHeadCount(), 0);
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);
}

// Kind 5 goes first so that there is a hook and a sprite reservation for the unknown kind to
// remove.
TEST_F(WeatherTest, UnknownKindActsAsClearWithOneLogLine) {
  StderrCapture log;
  SetWeather(5);
  SetWeather(200);
  EXPECT_EQ(kHBlankHookB.Get(), nullptr);
  EXPECT_EQ(GetSpriteHeadCount(), 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("kind 200"), std::string::npos) << text;
  // Nothing is drawn or moved for it.
  SplitSpriteBuffer(32);
  // With 32 sprites reserved by hand, a lack of sprites cannot be why the particle stays where it
  // is.
  UploadSpriteHead();
  const WeatherParticle before = gWeather.particles[0];
  WeatherParticleTask();
  EXPECT_EQ(std::memcmp(&before, &gWeather.particles[0], sizeof before), 0);
}

TEST_F(WeatherTest, GradientFollowsTheLineAndHalfTheCamera) {
  SetWeather(3);
  EXPECT_EQ(gWeatherColorTable[0], 0x7C00);
  EXPECT_EQ(gWeatherColorTable[10], 0x7800);
  EXPECT_EQ(gWeatherColorTable[319], 0);
  struct Case {
    int cameraY;
    int line;
    uint16_t color;
  };
  const Case cases[] = {
      {0, 0, 0x7C00},                // n = 1
      {0, 9, 0x7C00},                // n = 10: the tenth line is still blue 31
      {0, 10, 0x7800},               // n = 11
      {0, 159, 0x7C00 - 15 * 1024},  // n = 160
      {0, 200, 0},                   // after the picture: n = 0
      {64, 0, 0x7C00 - 3 * 1024},    // 32 lines on: n = 33
      {64, 159, 0x7C00 - 19 * 1024},
      {600, 100, 0},  // n past 319
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("camera " + std::to_string(c.cameraY) + " line " + std::to_string(c.line));
    gMapScreenState.cameraY = static_cast<int16_t>(c.cameraY);
    // A colour the gradient does not contain, so a hook that wrote nothing would be noticed, even
    // where black is expected.
    PaletteRam()[0] = 0x1234;
    AtLine(c.line, WeatherBackdropGradientLine);
    EXPECT_EQ(PaletteRam()[0], c.color);
  }
}

TEST_F(WeatherTest, GlowRampAndItsRowsByBand) {
  // Red runs from 0 to 31 twice over the 64 colours, while the blue bit 0x0400 stays the same in
  // each, showing that the ramp leaves it alone.
  for (int j = 0; j < kWeatherGlowColors; ++j)
    gPaletteBuffer[kWeatherGlowFirstColor + j] = static_cast<uint16_t>(0x0400 | (j % 32));
  BuildWeatherPalettes();
  // Colour 112 (red 0) climbs by 2 a row.
  const uint16_t reds0[8] = {2, 4, 6, 8, 10, 12, 14, 16};
  // Colour 140 (j 28, red 28): m 28 -> 31s.
  const uint16_t reds28[8] = {30, 31, 31, 31, 31, 31, 31, 31};
  // Row r adds 2 x (r + 1) to red and stops at 31: red 28 gives 30 in row 0 and would be 32 in row
  // 1.
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(gWeatherColorTable[64 * row + 0], 0x0400 | reds0[row]);
    EXPECT_EQ(gWeatherColorTable[64 * row + 28], 0x0400 | reds28[row]);
  }

  // Each entry now holds its own index, so a colour in palette memory tells which table position
  // it came from.
  for (int i = 0; i < kWeatherColorTableSize; ++i) gWeatherColorTable[i] = static_cast<uint16_t>(i);
  struct Case {
    int line;
    int firstColor;  // -1: nothing written
    int position;
    int count;
  };
  const Case cases[] = {
      {94, -1, 0, 0},     {95, 112, 0, 16},    {96, 120, 8, 16},   {102, 168, 56, 8},
      {103, 112, 64, 16}, {151, 112, 448, 16}, {158, 168, 504, 8}, {159, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    // 0xFFFF lies outside the table's 0 to 511, so an untouched colour cannot pass for a written
    // one.
    for (int i = 0; i < 256; ++i) PaletteRam()[i] = 0xFFFF;
    AtLine(c.line, WeatherGlowLine);
    for (int i = 0; i < 256; ++i) {
      const bool written = c.firstColor >= 0 && i >= c.firstColor && i < c.firstColor + c.count;
      ASSERT_EQ(PaletteRam()[i], written ? c.position + (i - c.firstColor) : 0xFFFF) << "colour " << i;
    }
  }
}

// Pixel p (0..111) of row `row` of strip `block`: 4 bits, low nibble first.
int CloudPixel(int block, int row, int p) {
  // A tile has 8 x 8 pixels at 4 bits, so 4 bytes a row and 32 a tile. The 112 pixels of a strip
  // row are spread over 14 tiles, 32 bytes apart.
  const uint8_t* tile = gWeather.cloudTexture + (block * kCloudTextureBlockTiles + p / 8) * 32 + row * 4;
  const int x = p % 8;
  return (tile[x / 2] >> (4 * (x % 2))) & 15;
}

TEST_F(WeatherTest, CloudStripScrollsOnePixelRightWithWrap) {
  gPlayState.weather = 7;
  // The factor 37 is odd, so 256 bytes in a row all differ, and a strip moved the wrong way or by
  // the wrong amount shows up.
  for (int i = 0; i < kCloudTextureBytes; ++i) gWeather.cloudTexture[i] = static_cast<uint8_t>(i * 37 + 11);
  uint8_t before[kCloudTextureBytes];
  std::memcpy(before, gWeather.cloudTexture, sizeof before);
  int old[8][112];
  for (int row = 0; row < 8; ++row)
    for (int p = 0; p < 112; ++p) old[row][p] = CloudPixel(2, row, p);

  // One call scrolls one strip, chosen by the frame counter. Each pixel takes the value of its
  // left neighbour, and pixel 0 that of pixel 111, hence (p + 111) % 112.
  WritePlayFrameCounter(4);  // strip 2
  WeatherParticleTask();
  for (int row = 0; row < 8; ++row)
    for (int p = 0; p < 112; ++p)
      ASSERT_EQ(CloudPixel(2, row, p), old[row][(p + 111) % 112]) << row << " " << p;
  EXPECT_EQ(std::memcmp(before, gWeather.cloudTexture, 2 * 448), 0) << "strips 0 and 1 untouched";
  EXPECT_EQ(std::memcmp(before + 3 * 448, gWeather.cloudTexture + 3 * 448, 448), 0);

  // At this count the texture is copied to video memory. Strips lie 448 bytes apart in the texture
  // but 1024 apart there, which is one row of 32 tiles.
  WritePlayFrameCounter(7);
  WeatherParticleTask();
  const uint8_t* vram = ConsoleAddress<uint8_t>(0x06010240);
  EXPECT_EQ(std::memcmp(vram, gWeather.cloudTexture, 448), 0);
  EXPECT_EQ(std::memcmp(vram + 3 * 1024, gWeather.cloudTexture + 3 * 448, 448), 0);
}

// Half of the 64 particles move and are drawn per frame, in turn, so the stored speeds are twice
// the table's and the average speed comes out right.
TEST_F(WeatherTest, FallingParticlesMoveHalfAFrameAndQueueWrappingSprites) {
  SetWeather(1);
  UploadSpriteHead();
  WeatherParticle before[kWeatherParticleCount];
  std::memcpy(before, gWeather.particles, sizeof before);
  for (int i = 0; i < kWeatherParticleCount; ++i) {
    SCOPED_TRACE("particle " + std::to_string(i));
    const WeatherVelocity& v = kWeatherParticleVelocities[i % 16];
    EXPECT_EQ(before[i].xSpeed, 2 * v.x);
    EXPECT_EQ(before[i].ySpeed, 2 * v.y);
    const uint8_t tiles[] = {41, 9, 8};
    EXPECT_EQ(before[i].tile, tiles[v.sprite]);
  }

  gMapScreenState.cameraX = 32;
  gMapScreenState.cameraY = 16;
  WritePlayFrameCounter(1);  // odd: particles 32..63
  WeatherParticleTask();
  // The task tags its sprites as wrapping and must put the tag back, or sprites queued later would
  // wrap too.
  EXPECT_EQ(CurrentSpriteTag(), 0);
  for (int i = 0; i < kWeatherParticleCount; ++i) {
    SCOPED_TRACE("particle " + std::to_string(i));
    const bool moved = i >= 32;
    EXPECT_EQ(gWeather.particles[i].x, static_cast<int16_t>(before[i].x + (moved ? before[i].xSpeed : 0)));
    EXPECT_EQ(gWeather.particles[i].y, static_cast<int16_t>(before[i].y + (moved ? before[i].ySpeed : 0)));
  }
  UploadSpriteHead();
  for (int e = 0; e < 32; ++e) {
    SCOPED_TRACE("entry " + std::to_string(e));
    const WeatherParticle& p = gWeather.particles[32 + e];
    // The three layers follow the camera at 12/16, 16/16 and 20/16 of its movement: for camera 32
    // that is 24, 32 and 40.
    const int layerCamera = p.layer == 0 ? 32 * 12 / 16 : p.layer == 1 ? 32 : 32 * 20 / 16;
    EXPECT_EQ(Oam()[e].attr2, p.tile | 0x1000);
    // The high byte of a position is the pixel. The result wraps at 256, so pixel 16 on the middle
    // layer gives 16 - 32 = -16, shown at 240.
    EXPECT_EQ(Oam()[e].attr1 & 0x1FF, ((static_cast<uint16_t>(p.x) >> 8) - layerCamera) & 0xFF);
    EXPECT_EQ(Oam()[e].attr0 & 0xFF, ((static_cast<uint16_t>(p.y) >> 8) - 16) & 0xFF);
    EXPECT_EQ(PresentedSpriteTag(e), kSpriteTagWrapping);
  }
}

// Particles outside screen rows 64 to 160 take no sprite entry, so the four visible ones fill
// entries 0 to 3 in order. The tile depends on the row: at 100, (100 + 192) / 8 = 36, which is 4
// after the modulo, and at 160 the 12 is held to 7.
TEST_F(WeatherTest, GlowParticlesShowInTheirBandAndTheAnimatedRampFollows) {
  SetWeather(5);
  UploadSpriteHead();
  for (int j = 0; j < kWeatherGlowColors; ++j) gPaletteBuffer[kWeatherGlowFirstColor + j] = 0x0300;
  // A marker colour, so the entries the task recomputes stand out from those it leaves.
  for (int i = 0; i < kWeatherColorTableSize; ++i) gWeatherColorTable[i] = 0x7FFF;
  // Screen y by particle (camera 0, speed 0): only 64..160 are drawn.
  const int ys[kWeatherGlowParticleCount] = {0,  63, 64, 100, 160, 161, 255, 120,
                                             30, 30, 30, 30,  30,  30,  30,  30};
  for (int i = 0; i < kWeatherGlowParticleCount; ++i) {
    gWeather.particles[i] = {static_cast<int16_t>(i << 8), static_cast<int16_t>(ys[i] << 8), 0, 0, 0, 0};
  }
  WeatherParticleTask();
  UploadSpriteHead();
  struct Drawn {
    int particle;
    uint16_t tile;
  };
  // Tile 0xA01F - min(7, ((y + 192) / 8) mod 32).
  const Drawn drawn[] = {{2, 0xA01F - 0}, {3, 0xA01F - 4}, {4, 0xA01F - 7}, {7, 0xA01F - 7}};
  for (size_t e = 0; e < std::size(drawn); ++e) {
    SCOPED_TRACE("entry " + std::to_string(e));
    EXPECT_EQ(Oam()[e].attr2, drawn[e].tile);
    EXPECT_EQ(Oam()[e].attr0 & 0xFF, ys[drawn[e].particle]);
    EXPECT_EQ(Oam()[e].attr1 & 0x1FF, drawn[e].particle);
  }
  EXPECT_EQ(Oam()[std::size(drawn)].attr0 & 0xFF, kHiddenSpriteY) << "nothing more drawn";

  EXPECT_EQ(PaletteRam()[kWeatherGlowFirstColor], 0x0300) << "colours 112..175 straight to palette memory";
  EXPECT_EQ(PaletteRam()[175], 0x0300);
  for (int j = 0; j < kWeatherGlowColors; ++j) {
    SCOPED_TRACE("colour " + std::to_string(kWeatherGlowFirstColor + j));
    // This call rebuilds four of the row's colours, 44 to 47, adding the first row's 2 to red:
    // 0x0300 becomes 0x0302.
    const bool animated = j >= 44 && j < 48;
    EXPECT_EQ(gWeatherColorTable[j], animated ? 0x0302 : 0x7FFF);
  }
}

TEST_F(WeatherTest, ParticlesWaitForReservedSprites) {
  SetWeather(1);
  // Takes back the sprites SetWeather reserved. Frame count 0 is the turn of the first half, so
  // particle 0 would have moved if the task had run.
  SplitSpriteBuffer(0);
  const WeatherParticle before = gWeather.particles[0];
  WritePlayFrameCounter(0);
  WeatherParticleTask();
  EXPECT_EQ(std::memcmp(&before, &gWeather.particles[0], sizeof before), 0);
}

TEST_F(WeatherTest, CloudLayerRisesAFifthOfTheCamera) {
  gMapScreenState.cameraY = 160;
  DrawCloudLayer();
  const SpriteLayerNode* node = gSpriteLayers.heads[14].next;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->list, kCloudLayerSprites);
  // Palette 10, priority 3 and tile 0x12, the tile at which the cloud texture is uploaded.
  EXPECT_EQ(node->tileBase, 0xAC12);
  // The product is slightly beyond -32, so rounding down would give -33; cutting towards zero
  // keeps the exact fifth, 160 / 5 = 32.
  EXPECT_EQ(node->y & 0xFF, (-32) & 0xFF);  // 160 x -0x6667 / 131072, towards zero
  EXPECT_EQ(kCloudLayerSprites[0], kCloudLayerSpriteCount);
}

}  // namespace
