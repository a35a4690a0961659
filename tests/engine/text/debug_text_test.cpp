/*
 * Exercises debug output along four paths: numbers formatted into a shared buffer, text written to
 * background maps, text drawn as sprites, and a scrolling console. Results are read from RAM
 * copies (the transfer queue, palette, map buffers and sprite table) rather than from a picture.
 * The background, sprite and console tests each call an init routine first, since it places the
 * font that the expected tile numbers are counted from.
 */
#include "engine/text/debug_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/fast_routines.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/vram_queue.h"
#include "port/core/io_registers.h"
#include "tests/harness/console_fixture.h"

namespace {

constexpr uint32_t kDebugFont = 0x08793580;

class DebugTextTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
  }

  // The characters of a map row, read back from their tiles (the font's
  // first tile at `firstTile`).
  static std::string RowText(const uint16_t* map, int firstTile) {
    std::string text;
    // A space is the font's first tile, not entry 0, so inner spaces survive and only an unwritten
    // entry or the 32nd column ends the text.
    for (int i = 0; i < 32 && map[i] != 0; ++i) text += static_cast<char>(map[i] - firstTile + 32);
    return text;
  }
};

TEST_F(DebugTextTest, NumbersAreRightAlignedInEightPlaces) {
  struct Case {
    void (*format)(int);
    int n;
    const char* expected;
  };
  // Eight places are all there is, so 123456789 loses its leading 1. The odd characters come from
  // adding to '0' (48): 48 - 5 is '+', and 48 + 10 is ':'.
  const Case cases[] = {
      {FormatDebugDecimal, 7, "       7"},          {FormatDebugDecimal, 12345, "   12345"},
      {FormatDebugDecimal, 0, "       0"},          {FormatDebugDecimal, 123456789, "23456789"},
      {FormatDebugDecimal, -5, "       +"},  // kept: no sign, a character below '0'
      {FormatDebugDecimalOrBlank, 255, "      ::"}, {FormatDebugDecimalOrBlank, -1, "      ::"},
      {FormatDebugDecimalOrBlank, 0, "       0"},   {FormatDebugDecimalOrBlank, 254, "     254"},
      {FormatDebugHex, 0x1F, "      1F"},           {FormatDebugHex, -1, "FFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << ": " << c.n);
    c.format(c.n);
    EXPECT_STREQ(DebugNumberBuffer(), c.expected) << c.n;
  }
}

TEST_F(DebugTextTest, BackgroundTextUsesTheFontsTilesWithCapitalsForLowerCase) {
  SetBgTileBase(1, 0x4000);
  // The old tile base and this fill are there to be undone: the init must reset the base to 0 and
  // clear the map.
  FillBgMap(BgMapBuffer(1), 0x1234);
  InitDebugTextBg(1, 0);
  EXPECT_EQ(BgTileBaseOffset(1), 0);
  ASSERT_EQ(gVramTransferQueue.count, 1u);
  EXPECT_EQ(gVramTransferQueue.entries[0].source, kDebugFont);
  // An offset of 0 selects 0x5800 in video RAM, the same place the console test asks for
  // explicitly. The 2048 bytes are 64 tiles of 32 bytes.
  EXPECT_EQ(gVramTransferQueue.entries[0].destination, 0x06005800u);
  EXPECT_EQ(gVramTransferQueue.entries[0].size, 2048);
  EXPECT_EQ(gPaletteBuffer[2], 0x7FFF);
  EXPECT_EQ(BgMapBuffer(1)[5], 0);

  uint16_t* map = BgMapBuffer(1) + 32;
  BgMapUploadFlags() = 0;
  FormatDebugChars(map, "Az{`");
  const int first = 0x5800 / 32;
  EXPECT_EQ(map[0], first + 33);
  EXPECT_EQ(map[1], first + 'Z' - 32);
  // Codes above '`' drop by 32 more, not just the letters: '{' (123) shows tile 59, that of '['.
  // '`' itself is not folded.
  EXPECT_EQ(map[2], first + '{' - 64);
  EXPECT_EQ(map[3], first + 64);
  EXPECT_EQ(BgMapUploadFlags(), 1 << 1);
  DebugPrintf(map, "%d-%s", 42, "ok");
  // Reading stops after five characters because the init left the next entry 0.
  EXPECT_EQ(RowText(map, first), "42-OK");
}

TEST_F(DebugTextTest, SpriteTextPutsOneSpritePerCharacter) {
  InitDebugTextSprites(-1, 2);
  ASSERT_EQ(gVramTransferQueue.count, 1u);
  EXPECT_EQ(gVramTransferQueue.entries[0].destination, 0x06013000u);
  // Sprite palettes follow the 16 background ones in the buffer, so sprite palette 2 is palette
  // 18.
  EXPECT_EQ(gPaletteBuffer[18 * 16 + 1], 0x7C00);
  EXPECT_EQ(gPaletteBuffer[18 * 16 + 2], 0x7FFF);
  SplitSpriteBuffer(0);
  UploadSpriteTail();

  DrawDebugSpriteText(10, 20, "ab");
  DrawDebugSpriteDecimal(0, 40, 1234, 3);
  const SpriteEntry* sprites = ShadowSpriteTable();
  EXPECT_EQ(sprites[0].attr0, 20);
  EXPECT_EQ(sprites[0].attr1, 10);
  // 'A' is tile 33 of the font, the font starts at tile 384, and the palette number sits from bit
  // 12 up.
  EXPECT_EQ(sprites[0].attr2, 33 + 0x3000 / 32 + 2 * 4096);
  EXPECT_EQ(sprites[1].attr1, 18);
  // Three places keep only the last digits of 1234, so '2' comes first. Two letters and three
  // digits fill entries 0 to 4, and entry 5 stays hidden.
  EXPECT_EQ(sprites[2].attr2, '2' - 32 + 0x3000 / 32 + 2 * 4096);
  EXPECT_EQ(sprites[4].attr1, 16);
  EXPECT_EQ(sprites[5].attr0, kHiddenSpriteY);
}

TEST_F(DebugTextTest, TheConsoleWrapsFullLinesAndScrolls) {
  InitDebugTextBg(2, 0x5800);
  ClearDebugText();
  const int first = 0x5800 / 32;
  DebugPuts("hello\n");
  // Of the 40 characters, 32 fill the second line and 8 wrap to the third, where the numbers
  // continue.
  DebugPuts(std::string(40, 'x').c_str());
  DebugPrintDecimal(42, 3);
  DebugPrintHex(0xBEEF, 2);
  DrawDebugConsole();
  const uint16_t* map = BgMapBuffer(2);
  EXPECT_EQ(RowText(map, first), "HELLO");
  EXPECT_EQ(RowText(map + 32, first), std::string(32, 'X'));
  EXPECT_EQ(RowText(map + 64, first), "XXXXXXXX 42EF");
  EXPECT_EQ(map[96], 0);

  // 30 lines in all: the last 20 are shown, and the view moves by one line a step.
  for (int i = 2; i < 30; ++i) DebugPuts("line\n");
  DrawDebugConsole();
  EXPECT_EQ(RowText(map, first), "LINE");
  EXPECT_EQ(DebugConsoleStep(kKeyDown, 0), 1);
  EXPECT_EQ(DebugConsoleStep(kKeyUp, 0), 1);
  EXPECT_EQ(DebugConsoleStep(kKeyUp, 2), 0);
  DrawDebugConsole();
  EXPECT_EQ(RowText(map + 32 * 19, first), "LINE");
  for (int i = 0; i < 9; ++i) DebugConsoleStep(kKeyUp, 0);
  DrawDebugConsole();
  EXPECT_EQ(RowText(map, first), "HELLO");
  // One step beyond the first line must leave the view where it is.
  DebugConsoleStep(kKeyUp, 0);
  DrawDebugConsole();
  EXPECT_EQ(RowText(map, first), "HELLO");

  // The 256 lines are a ring: the oldest give way, and the view goes no further back.
  for (int i = 0; i < 300; ++i) DebugPuts(i == 100 ? "mark\n" : "more\n");
  for (int i = 0; i < 300; ++i) DebugConsoleStep(kKeyUp, 0);
  DrawDebugConsole();
  EXPECT_EQ(RowText(map, first), "MORE");
  // After 300 more lines the ring holds the open line and the 255 before it, from i = 45 on. The
  // mark at i = 100 is therefore 55 steps below the oldest.
  for (int i = 0; i < 55; ++i) DebugConsoleStep(kKeyDown, 0);
  DrawDebugConsole();
  EXPECT_EQ(RowText(map, first), "MARK");
}

}  // namespace
