// Simple texts and the one-character copy over a synthetic ROM font.
#include "engine/text/simple_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/strings.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kSimpleTextMainGlyphs = 0x08798340;

// 'A' is 10 pixels wide; its row 0 is 16 pixels of colour 3.
class GraphicsTextTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    RomBuilder rom;
    rom.Put32(kSimpleTextMainGlyphs + 4 * 255, 0);  // the whole table inside the image: no glyph elsewhere
    for (int code : {static_cast<int>('A'), kMissingGlyph}) {
      std::vector<uint8_t> record(72, 0);
      record[5] = 10;
      std::memset(record.data() + 8, 0xFF, 4);
      rom.Put32(kSimpleTextMainGlyphs + 4 * code, rom.Add(record));
    }
    rom.Install();
    InitDefaultFont();
  }

  // Whether pixel x of row 0 of the line whose first map entry is `entry` is set.
  static bool PixelSet(uint16_t entry, int x) {
    const int column = (entry - CurrentFont()->tileBase) / 2 + x / 8;
    const uint32_t row = ConsoleAddress<uint32_t>(CurrentFont()->vramBase + 64 * column)[0];
    return (row >> (4 * (x % 8)) & 0xF) != 0;
  }
};

TEST_F(GraphicsTextTest, CentredTextSitsInTheMiddleOfItsWidth) {
  uint16_t* map = BgMapBuffer(0) + 32 * 5 + 2;
  CancelBgMapUpload(0xF);
  DrawCenteredSimpleText(map, 0, 4, "AA");  // cursor (32 - 20 - 1) / 2 = 5
  EXPECT_EQ(map[1], map[0] + 2);
  EXPECT_EQ(map[32], map[0] + 1);
  EXPECT_NE(map[3], 0);
  EXPECT_EQ(map[4], 0);
  EXPECT_FALSE(PixelSet(map[0], 4));
  EXPECT_TRUE(PixelSet(map[0], 5));
  EXPECT_EQ(BgMapUploadFlags() & 1, 1);

  uint16_t plain[64] = {};
  CancelBgMapUpload(0xF);
  DrawSimpleText(plain, 0, "AA");  // (20 + 7) / 8 = 3 tiles from x 0
  EXPECT_NE(plain[2], 0);
  EXPECT_EQ(plain[3], 0);
  EXPECT_TRUE(PixelSet(plain[0], 0));
  EXPECT_EQ(BgMapUploadFlags(), 0);
}

TEST_F(GraphicsTextTest, CentredTextAtPutsAGivenLineIntoBackgroundZero) {
  TextLine line;
  InitTextLine(&line, 4);
  DrawCenteredTextAt(&line, 2, 3, "A", 4);  // cursor 16 - 5 = 11
  const uint16_t* map = BgMapBuffer(0) + 32 * 3 + 2;
  EXPECT_NE(map[0], 0);
  EXPECT_FALSE(PixelSet(map[0], 10));
  EXPECT_TRUE(PixelSet(map[0], 11));

  // Wider than its width: from the line's start, its first letter whole.
  ClearTextLine(&line);
  DrawCenteredTextAt(&line, 2, 3, "AA", 2);
  EXPECT_TRUE(PixelSet(map[0], 0));
}

// A centred text wider than its line starts at the line's start instead of
// wrapping its first letter round the cursor.
TEST_F(GraphicsTextTest, CentredTextWiderThanItsLineKeepsItsFirstLetter) {
  uint16_t* map = BgMapBuffer(0) + 32 * 5 + 2;
  DrawCenteredSimpleText(map, 0, 2, "AA");
  EXPECT_TRUE(PixelSet(map[0], 0));
}

TEST_F(GraphicsTextTest, OneCharacterIsCopiedAndBothPositionsMove) {
  const char* source = "AB";
  char buffer[4] = {};
  char* destination = buffer;
  EXPECT_EQ(CopyOneCharacter(&source, &destination), 1);
  EXPECT_EQ(buffer[0], 'A');
  EXPECT_EQ(*source, 'B');
  EXPECT_EQ(destination, buffer + 1);
}

}  // namespace
