/*
 * Checks how backgrounds, sprites and backdrop are put together: priority order, windows, blending
 * and fades. The fixture fills each background with one colour and the sprite tiles with another,
 * so a single pixel shows which layer won or how two were mixed. Tests change only registers,
 * palette entries and sprite 0, then render and read chosen pixels. Registers keep their values
 * between the cases of a loop, so each case writes the ones that vary.
 */
#include <cstring>

#include "tests/port/video/video_scene.h"

namespace {

constexpr uint16_t kSpritesOn = 1 << 12;
constexpr uint16_t kWindow0 = 1 << 13, kWindow1 = 1 << 14, kSpriteWindow = 1 << 15;

// Layer colours.
constexpr uint16_t kBgColour[4] = {Rgb15(31, 0, 0), Rgb15(0, 31, 0), Rgb15(0, 0, 31), Rgb15(31, 31, 0)};
constexpr uint16_t kSpriteColour = Rgb15(31, 0, 31);
constexpr uint16_t kBackdropColour = Rgb15(1, 1, 1);

// Blend control fields.
constexpr uint16_t First(int layers) { return static_cast<uint16_t>(layers); }
// Second targets use the same layer bits as first targets, moved up by 8.
constexpr uint16_t Second(int layers) { return static_cast<uint16_t>(layers << 8); }
// The effect is a two-bit field at bits 6 and 7; leaving it 0 selects no effect.
constexpr uint16_t kAlpha = 1 << 6, kBrighten = 2 << 6, kDarken = 3 << 6;
// The layer bits of the blend register; the window registers use the same order, except that bit 5
// there switches effects on.
constexpr int kBg0 = 1, kBg1 = 2, kBg2 = 4, kBg3 = 8, kObj = 16, kComposeBackdrop = 32;

// Every background opaque over the whole screen in its own colour; one 64x64
// sprite at (100, 40) when placed.
class ComposeTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    for (int bg = 0; bg < 4; ++bg) {
      SolidTile4((bg + 1) * 32, bg + 1);
      BgColour(bg + 1, kBgColour[bg]);
      // Background bg has its map at 0x4000 + bg * 0x800, which is the map block 8 + bg that
      // Background() selects; the two must stay in step.
      for (int i = 0; i < 32 * 32; ++i) Vram16(0x4000 + bg * 0x800 + i * 2, static_cast<uint16_t>(bg + 1));
      Background(bg, 0);
    }
    BgColour(0, kBackdropColour);
    // The byte 0x11 holds two 4-bit pixels of index 1, so whichever sprite tile is used is solid
    // in sprite colour 1.
    std::memset(mem_->vram + 0x10000, 0x11, 0x8000);
    SpriteColour(1, kSpriteColour);
  }
  void Background(int bg, int priority) { BgControl(bg, static_cast<uint16_t>(priority | (8 + bg) << 8)); }
  void PlaceSprite(int priority, int mode = 0) {
    Sprite(0, static_cast<uint16_t>(40 | mode << 10), 100 | 3 << 14, static_cast<uint16_t>(priority << 10));
  }
  void Blend(uint16_t control, int eva = 0, int evb = 0, int evy = 0) {
    Set16(0x50, control);
    Set16(0x52, static_cast<uint16_t>(eva | evb << 8));
    Set16(0x54, static_cast<uint16_t>(evy));
  }
  // Ten pixels in from the sprite's top left corner, well clear of its edges.
  uint32_t InSprite() const { return At(110, 50); }
};

TEST_F(ComposeTest, OrdersLayersByPriorityThenNumberWithSpritesInFrontOfEqualPriority) {
  struct Case {
    const char* name;
    uint16_t layers;  // display-control bits 8-12
    int priorities[4];
    int spritePriority;  // -1: no sprite
    uint16_t expected;
  } cases[] = {
      {"equal priorities: lower number in front", 0x3, {1, 1, 0, 0}, -1, kBgColour[0]},
      {"bg3 priority 0 before bg0 priority 1", 0x9, {1, 0, 0, 0}, -1, kBgColour[3]},
      {"bg1 before the sprite", 0x16, {0, 0, 1, 0}, 1, kBgColour[1]},
      {"sprite before bg2 of equal priority", 0x14, {0, 0, 1, 0}, 1, kSpriteColour},
      {"sprite behind bg1", 0x12, {0, 1, 0, 0}, 2, kBgColour[1]},
      {"sprite priority 3 over the backdrop", 0x10, {0, 1, 2, 0}, 3, kSpriteColour},
      {"sprite priority 3 before bg3 of priority 3", 0x18, {0, 0, 0, 3}, 3, kSpriteColour},
      {"nothing on", 0x00, {0, 0, 0, 0}, -1, kBackdropColour},
  };
  for (const Case& c : cases) {
    // All four priorities are written each time, because those of the previous case would
    // otherwise stay in force.
    for (int bg = 0; bg < 4; ++bg) Background(bg, c.priorities[bg]);
    if (c.spritePriority >= 0) {
      PlaceSprite(c.spritePriority);
    } else {
      // Sprite 0 keeps its attributes between cases; 0x200 switches it off.
      Sprite(0, 0x200, 0, 0);
    }
    // Shifting by 8 puts the four backgrounds at bits 8 to 11 and sprites at bit 12: 0x16 turns on
    // bg1, bg2 and the sprites.
    Display(static_cast<uint16_t>(c.layers << 8));
    Render();
    EXPECT_EQ(InSprite(), PixelOf(c.expected)) << c.name;
  }
}

TEST_F(ComposeTest, BlendsAndFadesWithTheConsolesArithmetic) {
  // Alpha adds the weighted colours in sixteenths, drops the fraction and caps at 31. With weights
  // 4 and 12, red 10 over 30 gives (40 + 360) / 16 = 25; half of 31 is 15.5, so 15.
  struct Case {
    const char* name;
    uint16_t top, second;  // colours of bg0 (priority 0) and bg1 (priority 1)
    uint16_t control;
    int eva, evb, evy;
    uint32_t expected;
  } cases[] = {
      {"white plus white caps at 31", 0x7FFF, 0x7FFF, kAlpha | First(kBg0) | Second(kBg1), 16, 16, 0,
       Pixel(31, 31, 31)},
      {"half red and half blue", Rgb15(31, 0, 0), Rgb15(0, 0, 31), kAlpha | First(kBg0) | Second(kBg1), 8, 8,
       0, Pixel(15, 0, 15)},
      {"uneven weights", Rgb15(10, 20, 30), Rgb15(30, 20, 10), kAlpha | First(kBg0) | Second(kBg1), 4, 12, 0,
       Pixel(25, 20, 15)},
      {"weights above 16 count as 16", Rgb15(10, 3, 0), 0, kAlpha | First(kBg0) | Second(kBg1), 20, 0, 0,
       Pixel(10, 3, 0)},
      {"top not a first target", Rgb15(10, 20, 30), 0, kAlpha | First(kBg1) | Second(kBg1), 8, 8, 0,
       Pixel(10, 20, 30)},
      {"second not a second target", Rgb15(10, 20, 30), 0, kAlpha | First(kBg0) | Second(kBg2), 8, 8, 0,
       Pixel(10, 20, 30)},
      {"no effect", Rgb15(10, 20, 30), 0, First(kBg0) | Second(kBg1), 8, 8, 0, Pixel(10, 20, 30)},
      {"brighten fully", Rgb15(10, 20, 30), 0, kBrighten | First(kBg0), 0, 0, 16, Pixel(31, 31, 31)},
      {"brighten by half", Rgb15(10, 20, 30), 0, kBrighten | First(kBg0), 0, 0, 8, Pixel(20, 25, 30)},
      {"darken fully", Rgb15(10, 20, 30), 0, kDarken | First(kBg0), 0, 0, 16, Pixel(0, 0, 0)},
      {"darken by half", Rgb15(10, 20, 31), 0, kDarken | First(kBg0), 0, 0, 8, Pixel(5, 10, 16)},
      {"coefficient 20 counts as 16", Rgb15(10, 20, 30), 0, kDarken | First(kBg0), 0, 0, 20, Pixel(0, 0, 0)},
      {"brighten skips non-targets", Rgb15(10, 20, 30), 0, kBrighten | First(kBg1), 0, 0, 16,
       Pixel(10, 20, 30)},
  };
  Background(0, 0);
  Background(1, 1);
  Display(3 << 8);
  // A fade rounds the change, not the result. At 8 of 16, brightening 10 adds 21 * 8 / 16 = 10.5,
  // cut to 10, which gives 20. Darkening 31 takes away 15.5, cut to 15, which leaves 16.
  for (const Case& c : cases) {
    BgColour(1, c.top);
    BgColour(2, c.second);
    Blend(c.control, c.eva, c.evb, c.evy);
    Render();
    EXPECT_EQ(At(5, 5), c.expected) << c.name;
  }
}

TEST_F(ComposeTest, TheBackdropTakesPartInEffects) {
  BgColour(0, Rgb15(10, 10, 10));
  Display(1 << 8);
  // Half of red 30 plus half of the backdrop's 10 is 20; green and blue get only the backdrop's
  // half, 5.
  Blend(kAlpha | First(kBg0) | Second(kComposeBackdrop), 8, 8);
  BgColour(1, Rgb15(30, 0, 0));
  Render();
  EXPECT_EQ(At(0, 0), Pixel(20, 5, 5));
  // With the layers off the backdrop is the top layer, so it can be a first target itself.
  Display(0);
  Blend(kBrighten | First(kComposeBackdrop), 0, 0, 16);
  Render();
  EXPECT_EQ(At(0, 0), Pixel(31, 31, 31));
}

TEST_F(ComposeTest, WindowsSelectLayerSetsByPrecedence) {
  // Window 0 over columns 0..99, window 1 over 50..149, the sprite window
  // from a mode-2 sprite over 100..163, outside elsewhere; each shows one
  // background.
  Display(0xF << 8 | kSpritesOn | kWindow0 | kWindow1 | kSpriteWindow);
  // The left edge is in the high byte and the right in the low byte; the right edge is exclusive,
  // so 100 means up to column 99.
  Set16(0x40, 0 << 8 | 100);
  Set16(0x42, 50 << 8 | 150);
  Set16(0x44, 0 << 8 | 160);
  Set16(0x46, 0 << 8 | 160);
  // Window 0 takes the low byte of this register and window 1 the high byte. In the next one the
  // low byte is for outside and the high byte for the sprite window.
  Set16(0x48, (kBg0 | kObj) | (kBg1 | kObj) << 8);
  Set16(0x4A, (kBg3 | kObj) | (kBg2 | kObj) << 8);
  PlaceSprite(0, 2);
  Render();
  // Columns come in pairs around each border. Where areas overlap, window 0 beats window 1 at 50
  // to 99, and window 1 beats the sprite window at 100 to 149. Background colours at 150 and 163
  // also show that the mode-2 sprite itself is not drawn.
  const struct {
    int x;
    uint16_t colour;
  } expected[] = {{0, kBgColour[0]},   {99, kBgColour[0]},  {100, kBgColour[1]}, {149, kBgColour[1]},
                  {150, kBgColour[2]}, {163, kBgColour[2]}, {164, kBgColour[3]}, {239, kBgColour[3]}};
  for (const auto& e : expected) {
    EXPECT_EQ(At(e.x, 50), PixelOf(e.colour)) << e.x;
    EXPECT_EQ(At(e.x, 120), PixelOf(e.x < 150 ? e.colour : kBgColour[3])) << e.x;  // below the sprite
  }
}

// A start beyond its end wraps: 200 to 40 covers columns 200 to 239 and 0 to 39. A lone 160 or 240
// means from 0 to that edge, the full height or width, so that only the other direction is tested.
TEST_F(ComposeTest, WindowEdgesWrapClampAndEmpty) {
  struct Case {
    const char* name;
    uint16_t horizontal, vertical;
    bool windowOn;
    int x, line;
    bool inside;
  } cases[] = {
      {"wraps: right part", 200 << 8 | 40, 160, true, 210, 5, true},
      {"wraps: left part", 200 << 8 | 40, 160, true, 39, 5, true},
      {"wraps: middle", 200 << 8 | 40, 160, true, 40, 5, false},
      {"wraps: before left", 200 << 8 | 40, 160, true, 199, 5, false},
      {"vertical wrap: bottom part", 240, 100 << 8 | 20, true, 5, 19, true},
      {"vertical wrap: middle", 240, 100 << 8 | 20, true, 5, 20, false},
      {"vertical wrap: top part", 240, 100 << 8 | 20, true, 5, 100, true},
      {"equal edges cover nothing", 70 << 8 | 70, 160, true, 70, 5, false},
      {"right beyond the line is clamped", 100 << 8 | 250, 160, true, 239, 5, true},
      {"bottom beyond the screen is clamped", 240, 150 << 8 | 200, true, 5, 159, true},
      {"bottom beyond the screen: above top", 240, 150 << 8 | 200, true, 5, 149, false},
      {"window off", 240, 160, false, 5, 5, false},
  };
  Display(3 << 8);
  // Inside shows only bg1 and outside only bg0, so the colour alone tells which side the pixel is
  // on.
  Set16(0x48, kBg1);
  Set16(0x4A, kBg0);
  Background(0, 1);
  Background(1, 1);
  for (const Case& c : cases) {
    // The "window off" case turns on window 1 instead: the outside set still applies, but window
    // 0's edges, though set, must be ignored.
    Display(3 << 8 | (c.windowOn ? kWindow0 : kWindow1));
    Set16(0x40, c.horizontal);
    Set16(0x44, c.vertical);
    Render();
    EXPECT_EQ(At(c.x, c.line), PixelOf(kBgColour[c.inside ? 1 : 0])) << c.name;
  }
}

TEST_F(ComposeTest, TheEffectsBitOfTheLayerSetGatesEveryEffect) {
  Display(1 << 8 | kSpritesOn | kWindow0);
  Set16(0x40, 0 << 8 | 120);
  Set16(0x44, 0 << 8 | 160);
  Set16(0x48, kBg0 | kObj);           // window 0: no effects
  Set16(0x4A, kBg0 | kObj | 1 << 5);  // outside: effects
  BgColour(1, Rgb15(10, 20, 30));
  // Both sides show the same background, so only the effects bit can make columns 119 and 120
  // differ.
  Blend(kBrighten | First(kBg0), 0, 0, 8);
  Render();
  EXPECT_EQ(At(119, 5), Pixel(10, 20, 30));
  EXPECT_EQ(At(120, 5), Pixel(20, 25, 30));
  // A semi-transparent sprite straddling the edge blends only outside.
  Blend(Second(kBg0), 8, 8);
  // The sprite covers columns 100 to 163, so the window's edge at 120 runs through it.
  Sprite(0, 40 | 1 << 10, 100 | 3 << 14, 0);
  SpriteColour(1, Rgb15(0, 0, 20));
  Render();
  EXPECT_EQ(At(110, 50), PixelOf(Rgb15(0, 0, 20)));
  // Half of the sprite's (0, 0, 20) plus half of the background's (10, 20, 30) gives (5, 10, 25).
  EXPECT_EQ(At(130, 50), Pixel(5, 10, 25));
}

// In front of a second target the sprite blends whatever the effect field says and without its own
// first-target bit. Failing that, brighten and darken apply to it, again without that bit: blue 20
// becomes 20 + 11 * 8 / 16 = 25 or 20 - 10 = 10. Alpha leaves it unchanged.
TEST_F(ComposeTest, SemiTransparentSpritesFollowTheirOwnRules) {
  struct Case {
    const char* name;
    uint16_t control;
    int spritePriority;
    uint32_t expected;
  } cases[] = {
      {"blends with a second target under effect 0", Second(kBg0), 0, Pixel(5, 10, 25)},
      {"blends with a second target under effect 2", kBrighten | Second(kBg0), 0, Pixel(5, 10, 25)},
      {"blends without its first-target bit under effect 3", kDarken | Second(kBg0), 0, Pixel(5, 10, 25)},
      {"brightened when the second is no target", kBrighten | Second(kBg1), 0, Pixel(15, 15, 25)},
      {"darkened when the second is no target", kDarken | Second(kBg1), 0, Pixel(0, 0, 10)},
      {"unchanged under alpha without a second target", kAlpha | First(kObj) | Second(kBg1), 0,
       Pixel(0, 0, 20)},
      {"behind the background it is an ordinary second layer", kAlpha | First(kBg0) | Second(kObj), 2,
       Pixel(5, 10, 25)},
  };
  BgColour(1, Rgb15(10, 20, 30));
  SpriteColour(1, Rgb15(0, 0, 20));
  // Priority 1 leaves room on both sides: the sprite is in front at priority 0 and behind at 2.
  Background(0, 1);
  Display(1 << 8 | kSpritesOn);
  for (const Case& c : cases) {
    PlaceSprite(c.spritePriority, 1);
    // All three coefficients are 8 in each case, so the differing results come from the chosen
    // rule and not from the weights.
    Blend(c.control, 8, 8, 8);
    Render();
    EXPECT_EQ(InSprite(), c.expected) << c.name;
  }
}

}  // namespace
