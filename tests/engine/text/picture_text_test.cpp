// The readable font read from the rendered picture: text drawn by the
// engine's own text routines reads as a person would read it, whatever the
// layers, windows, scrolls, blends and sprites make of it.
#include "tests/harness/picture_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/interrupts.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "port/core/data_areas.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

// Bits of the display control register: 8 and 9 show backgrounds 0 and 1, 12 the sprites, 13 turns
// window 0 on.
constexpr uint16_t kPictureBg0 = 0x0100;
constexpr uint16_t kPictureBg1 = 0x0200;
constexpr uint16_t kPictureSprites = 0x1000;
constexpr uint16_t kPictureWindow0 = 0x2000;
constexpr int kPictureSolidTile = 2;           // background tiles 0 and 1 stay empty
constexpr int kPictureSolidPalette = 1;        // colour 1: a window's blue, no ink
constexpr int kPictureSolidSpriteTile = 0x40;  // 4 x 2 sprite tiles, one sprite row apart
constexpr int kPictureTextSpriteTile = 0x100;
// Sprite tiles are laid out in two dimensions while display control bit 6 is clear, as it stays
// here. A sprite's lower tiles then lie 32 numbers on: 0x60 below 0x40.
constexpr int kPictureSpriteRowTiles = 32;

class PictureTextTest : public ConsoleTest {
 public:
  void SetUp() override {
    // The font goes into rom_ once; Reset only installs the image again, so it can run before each
    // case.
    PutReadableFont(rom_);
    Reset();
  }
  // A fresh console with the font and nothing shown but backgrounds 0 and 1
  // (1 in front) and the sprites.
  void Reset() {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    rom_.Install();
    next_ = 0;
    ConfigureBackgrounds(nullptr);
    InitDefaultFont();
    // An opaque tile of a non-ink colour, for backgrounds and sprites.
    uint8_t* solid = ConsoleAddress<uint8_t>(kVramBase + 32 * kPictureSolidTile);
    // Two pixels share a byte, so 0x11 makes both colour 1, and 32 bytes fill one 8 x 8 tile.
    std::memset(solid, 0x11, 32);
    // Four tiles side by side in each of two rows, at 0x40 and 0x60, make the 32 x 16 pixels that
    // one Sprite call shows.
    for (int row = 0; row < 2; ++row) {
      std::memset(
          ConsoleAddress<uint8_t>(ObjTileAddress(kPictureSolidSpriteTile + kPictureSpriteRowTiles * row)),
          0x11, 32 * 4);
    }
    // Background and sprite colours share one buffer, the sprites' 256 starting at entry 256, so
    // the same palette number needs its colour set in both halves.
    gPaletteBuffer[16 * kPictureSolidPalette + 1] = Rgb(4, 6, 16);
    gPaletteBuffer[256 + 16 * kPictureSolidPalette + 1] = Rgb(4, 6, 16);
    // Bit 9 without bit 8 in the first attribute turns a sprite off. An all-zero entry would
    // instead show tile 0 in the top left corner.
    for (int n = 0; n < 128; ++n) sprites_[n] = {0x0200, 0, 0};  // hidden
    gDisplayRegisterShadow.displayControl = kPictureBg0 | kPictureBg1 | kPictureSprites;
    SetBgPriority(0, 1);
    SetBgPriority(1, 0);
  }

  // Draws at map row and column, not at pixels: row 3 puts the top of the letters' line at y 24,
  // column 1 starts it at x 8.
  static void Text(int bg, int row, int column, int color, const char* text) {
    TextLine line;
    InitTextLine(&line, 10);
    PutStringAt(&line, BgMapBuffer(bg) + 32 * row + column, color, 0, 10, text);
  }
  static void Solid(int bg, int row, int column, int rows, int columns) {
    for (int r = row; r < row + rows; ++r) {
      for (int c = column; c < column + columns; ++c)
        BgMapBuffer(bg)[32 * r + c] = static_cast<uint16_t>(kPictureSolidTile | kPictureSolidPalette << 12);
    }
  }
  // A 32 x 16 sprite of sprite tiles from `tile`.
  void Sprite(int x, int y, int tile, int palette) {
    // Shape 1 with size 2 is 32 x 16. The masks let negative places wrap as the hardware expects.
    // The priority bits stay 0, so a sprite lies in front of every background. Entries are taken
    // in call order from 0, where Reset starts again.
    sprites_[next_++] = {static_cast<uint16_t>((y & 0xFF) | 1 << 14),
                         static_cast<uint16_t>((x & 0x1FF) | 2 << 14),
                         static_cast<uint16_t>(tile | palette << 12)};
  }
  void SpriteText(int x, int y, const char* text) {
    GlyphFont font{};
    // Palette 2 is named three times and must agree: here for the font, in the colours loaded at
    // 16 + 2, since sprite palettes follow the 16 background ones, and in the sprite itself.
    InitSpriteFont(&font, ObjTileAddress(kPictureTextSpriteTile), 2);
    SelectGlyphSet(0);  // a sprite font starts without glyphs
    LoadPaletteData(ConsoleAddress<void>(kFontPaletteRom), (16 + 2) * 32, 32);
    TextLine line;
    // Four columns are 32 pixels, the width of the single sprite that shows them, so the text has
    // to be that short.
    InitTextLine(&line, 4);
    DrawTextString(&line, text);
    // The font lives only in this call, so it must not stay selected after the return.
    SelectFont(nullptr);
    Sprite(x, y, kPictureTextSpriteTile, 2);
  }

  // What the picture of the frame shows, once the frame's work is on the
  // console.
  std::vector<PictureTextLine> Shown() {
    // Cases change shadows and buffers only. Everything has to be copied to the registers, video
    // RAM, palette and sprite memory before the reading, which looks at the console itself. 0xF
    // asks for all four background maps.
    FlushDisplayRegisters();
    RequestBgMapUpload(0xF);
    RequestPaletteUpload();
    UploadBgMapsAndPalette();
    std::memcpy(ConsoleAddress<void>(kOamBase), sprites_, sizeof sprites_);
    return ReadShownText();
  }

  RomBuilder rom_;
  struct {
    uint16_t attr0, attr1, attr2, affine;
  } sprites_[128] = {};
  int next_ = 0;
};

// One string for the whole picture, so a comparison covers places, texts and the number of lines
// at once; no lines give an empty string.
std::string Lines(const std::vector<PictureTextLine>& lines) {
  std::string all;
  for (const PictureTextLine& line : lines) all += "y " + std::to_string(line.y) + ": " + line.text + "\n";
  return all;
}

TEST_F(PictureTextTest, ReadsWhatThePictureShows) {
  // Each arrangement is applied to the same two lines, Items at y 24 and Gold 500 at y 48, before
  // the picture is read. The lambdas capture nothing, so they fit a plain function pointer.
  const struct {
    const char* name;
    void (*arrange)(PictureTextTest&);
    const char* expected;
  } kCases[] = {
      {"shown", [](PictureTextTest&) {}, "y 24: Items\ny 48: Gold 500\n"},
      {"layer off", [](PictureTextTest&) { gDisplayRegisterShadow.displayControl &= ~kPictureBg0; }, ""},
      {"behind an opaque layer", [](PictureTextTest&) { Solid(1, 2, 0, 6, 12); }, ""},
      {"the covering layer behind it",
       [](PictureTextTest&) {
         // Rows 2 to 7 and columns 0 to 11 span y 16 to 63 and x 0 to 95, which takes in both
         // lines.
         Solid(1, 2, 0, 6, 12);
         // Background 0 has priority 1 and the lower number is in front, so 2 moves the solid
         // layer behind the text.
         SetBgPriority(1, 2);
       },
       "y 24: Items\ny 48: Gold 500\n"},
      {"top half of two letters covered", [](PictureTextTest&) { Solid(1, 3, 0, 1, 1); },
       "y 24: ??ems\ny 48: Gold 500\n"},
      {"behind an opaque sprite",
       [](PictureTextTest& t) {
         // One sprite hides Items; Gold 500 starts at x 8 and is longer, so it takes two, together
         // x 0 to 63.
         t.Sprite(0, 24, kPictureSolidSpriteTile, kPictureSolidPalette);
         t.Sprite(0, 48, kPictureSolidSpriteTile, kPictureSolidPalette);
         t.Sprite(32, 48, kPictureSolidSpriteTile, kPictureSolidPalette);
       },
       ""},
      {"a window that leaves the background out",
       [](PictureTextTest&) {
         gDisplayRegisterShadow.displayControl |= kPictureWindow0;
         gDisplayRegisterShadow.windowH[0] = 0 << 8 | 240;
         gDisplayRegisterShadow.windowV[0] = 40 << 8 | 80;
         gDisplayRegisterShadow.windowIn = 0x3E;  // all but background 0
         gDisplayRegisterShadow.windowOut = 0x3F;
       },
       "y 24: Items\n"},
      {"dimmed a quarter",
       [](PictureTextTest&) {
         // The last number is in sixteenths: 4 takes away a quarter of the brightness and the ink
         // still reads, while 10, five eighths, in the next case makes it too dark.
         SetBlendEffect(kBlendDarken, 0, 0, 4);
         SetBlendFirstTargets(1, 0, 0, 0, 0);
       },
       "y 24: Items\ny 48: Gold 500\n"},
      {"dimmed past half",
       [](PictureTextTest&) {
         SetBlendEffect(kBlendDarken, 0, 0, 10);
         SetBlendFirstTargets(1, 0, 0, 0, 0);
       },
       ""},
      {"blended with a layer behind",
       [](PictureTextTest&) {
         Solid(1, 2, 0, 6, 12);
         SetBgPriority(1, 2);
         // Eight sixteenths of each layer mix the ink evenly with the blue behind it, and the
         // result no longer reads as ink.
         SetBlendEffect(kBlendAlpha, 8, 8, 0);
         SetBlendFirstTargets(1, 0, 0, 0, 0);
         SetBlendSecondTargets(0, 1, 0, 0, 0);
       },
       ""},
      {"flashed white", [](PictureTextTest&) { gPaletteBuffer[0] = Rgb(31, 31, 31); }, ""},
      {"scrolled", [](PictureTextTest&) { SetBgScroll(0, -7, 5); }, "y 19: Items\ny 43: Gold 500\n"},
      {"a line one map row off in another window", [](PictureTextTest&) { Text(1, 4, 16, 0, "Sell"); },
       "y 24: Items\ny 32: Sell\ny 48: Gold 500\n"},
      {"a line one map row up whose descenders reach the letters' top row",
       [](PictureTextTest&) { Text(1, 2, 16, 0, "Stay"); }, "y 16: Stay\ny 24: Items\ny 48: Gold 500\n"},
      {"in a sprite", [](PictureTextTest& t) { t.SpriteText(100, 100, "Save"); },
       "y 24: Items\ny 48: Gold 500\ny 100: Save\n"},
      {"a sprite's text over the background's", [](PictureTextTest& t) { t.SpriteText(4, 26, "Save"); },
       "y 24: I?\ny 48: Gold 500\n"},
      {"the same text drawn again a pixel on", [](PictureTextTest& t) { t.SpriteText(1, 24, "Items"); },
       "y 24: ?\ny 48: Gold 500\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases leave registers, palette, maps and sprites changed, so each needs a fresh console.
    Reset();
    Text(0, 3, 0, kTextColorNormal, "Items");
    Text(0, 6, 1, kTextColorValue, "Gold 500");
    c.arrange(*this);
    EXPECT_EQ(Lines(Shown()), c.expected);
  }
}

// A raster effect: background 0 off from line 40 down; it counts its calls
// in work RAM.
void PictureTextHideBg0FromLine40() {
  if (Reg16(kRegLineCounter) >= 39) Reg16(kRegDisplayControl) &= static_cast<uint16_t>(~kPictureBg0);
  // The count changes memory on each call, so a reading that ran the hook and did not put work RAM
  // back would fail the comparison.
  ++*ConsoleAddress<uint32_t>(kEwramBase);
}

// Joins the bytes of all the machine's state areas, so two moments can be compared as a whole.
std::vector<uint8_t> PictureTextMachine() {
  std::vector<uint8_t> all;
  for (const MachineArea& area : MachineStateAreas())
    all.insert(all.end(), area.begin, area.begin + area.size);
  return all;
}

TEST_F(PictureTextTest, RasterEffectsShowAndReadingLeavesTheConsoleAsItWas) {
  Text(0, 3, 0, kTextColorNormal, "Items");
  Text(0, 6, 1, kTextColorValue, "Gold 500");
  ResetInterruptHandlers();
  SetHBlankHookA(PictureTextHideBg0FromLine40);
  // Called for its uploads; its lines are dropped. The interrupt master enable is set afterwards,
  // and the snapshot comes last so that it holds exactly what the readings start from.
  Shown();
  Reg16(kRegInterruptMasterEnable) = 1;
  const std::vector<uint8_t> before = PictureTextMachine();
  EXPECT_EQ(Lines(ReadShownText()), "y 24: Items\n");
  // A second reading would miss Items if the first had left background 0 switched off.
  EXPECT_EQ(Lines(ReadShownText()), "y 24: Items\n");
  EXPECT_TRUE(PictureTextMachine() == before);
}

TEST_F(PictureTextTest, AWatchLogsALineOnceItHoldsAndWhenItGoes) {
  PictureTextWatch watch;
  watch.Start({});
  // The polls go to one watch in order, each judged against those before. "It" lasts one poll and
  // is not logged; "Items" is logged at its second poll in a row. A missing line is treated alike:
  // Items is gone in the fifth poll and reported cleared in the sixth, once.
  const struct {
    std::vector<PictureTextLine> now;
    std::vector<std::string> logged;
  } kPolls[] = {
      {{{24, "It"}}, {}},
      {{{24, "Items"}}, {}},
      {{{24, "Items"}}, {"y 24: Items"}},
      {{{24, "Items"}, {48, "Gold"}}, {}},
      {{{48, "Gold"}}, {"y 48: Gold"}},
      {{{48, "Gold"}}, {"y 24 cleared"}},
      {{{48, "Gold"}}, {}},
  };
  for (const auto& poll : kPolls) EXPECT_EQ(watch.Poll(poll.now), poll.logged);
}

}  // namespace
