/*
 * Checks the display layer that collects register values, maps and palettes in work memory and
 * copies them to the hardware on request. Setters change a shadow or a map buffer;
 * FlushDisplayRegisters writes the shadows out, and UploadBgMapsAndPalette copies the maps and the
 * palette whose requests are set. Values are therefore checked on both sides of that copy. The
 * other tests cover the helpers that stamp or blit tile blocks into a map, above all their
 * clipping at the edges of the 32 x 32 cells.
 */
#include "engine/display/shadows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class DisplayTest : public ConsoleTest {};

TEST_F(DisplayTest, MapBaseOffTheGridChangesNothing) {
  SetBgMapBase(2, 0x7000);
  const uint16_t control = gDisplayRegisterShadow.bgControl[2];
  // Map bases lie on a 0x800 grid: 0x7000 is 14 x 0x800, but 0x6400 falls between two steps. The
  // upload that follows confirms that the old base is still the destination.
  SetBgMapBase(2, 0x6400);
  EXPECT_EQ(gDisplayRegisterShadow.bgControl[2], control);
  EXPECT_EQ(BgMapBaseOffset(2), 0x7000);
  BgMapBuffer(2)[0] = 0x1234;
  RequestOneBgMapUpload(2);
  UploadBgMapsAndPalette();
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kVramBase + 0x7000), 0x1234);
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kVramBase + 0x6400), 0);
}

TEST_F(DisplayTest, DefaultLayoutSetsUpAllFourBackgrounds) {
  // Filling video memory with 0xFF makes the cleared bytes visible. Only the first 64 bytes at
  // each checked tile base become zero; byte 0x8040 keeps its 0xFF.
  std::memset(ConsoleAddress(kVramBase), 0xFF, kVramSize);
  gDisplayRegisterShadow.displayControl = 0xE0FF;
  gDisplayRegisterShadow.bgOffset[3] = {5, 6};
  SplitSpriteBuffer(32);
  ConfigureBackgrounds(nullptr);
  EXPECT_EQ(BgTileBaseOffset(3), 0x8000);
  EXPECT_EQ(BgMapBaseOffset(3), 0x7800);
  EXPECT_EQ(BgMapBaseOffset(0), 0x6000);
  EXPECT_EQ(gDisplayRegisterShadow.bgOffset[3].x, 0);
  const uint8_t* vram = ConsoleAddress(kVramBase);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(vram[0x8000 + i], 0) << i;
    ASSERT_EQ(vram[i], 0) << i;
  }
  EXPECT_EQ(vram[0x8040], 0xFF);
  // All five layer bits, 0x1F00, are on. Of the starting 0xE0FF only 0x78 is left: the mode bits,
  // the forced blank bit 0x80 and the window bits are gone.
  EXPECT_EQ(gDisplayRegisterShadow.displayControl, 0x1F78);
  EXPECT_EQ(BgMapUploadFlags(), 0xF);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  EXPECT_EQ(GetSpriteHeadCount(), 0);
}

// The game's map priorities, as a test plays them: BG0 in front, BG3 behind.
int MapPrioritiesForTest() {
  for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
  return 0;
}

TEST_F(DisplayTest, TheGameSetsTheMapPrioritiesOfNewBackgrounds) {
  struct Case {
    const char* name;
    MapBgPrioritiesHook hook;
    int priorities[kBgCount];
  };
  const Case cases[] = {
      {"the game's", MapPrioritiesForTest, {0, 1, 2, 3}},
      {"without the game", nullptr, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The priorities start in reverse order, so values left over from before would match neither
    // expected row.
    for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, 3 - bg);
    gMapBgPrioritiesHook = c.hook;
    ConfigureBackgrounds(nullptr);
    for (int bg = 0; bg < kBgCount; ++bg) EXPECT_EQ(GetBgPriority(bg), c.priorities[bg]) << "BG" << bg;
  }
}

TEST_F(DisplayTest, UploadsRequestedMapsAndOnlyAPaletteRequestOfExactlyOne) {
  ConfigureBackgrounds(nullptr);
  // ConfigureBackgrounds requests all four maps and the palette. This upload uses those requests
  // up, so the next one acts only on what the test asks for.
  UploadBgMapsAndPalette();
  FillBgMap(BgMapBuffer(1), 0x0101);
  FillBgMap(BgMapBuffer(3), 0x0303);
  // Mask 0xA asks for BG1 and BG3, and cancelling 0x8 leaves BG1 alone. Its last entry, at byte
  // 2046 of the 2048, shows that the whole map is copied.
  RequestBgMapUpload(0xA);
  CancelBgMapUpload(0x8);
  gPaletteBuffer[5] = 0x7FFF;
  // A request value of 2 copies nothing and is not cleared either. Only after RequestPaletteUpload
  // does the colour arrive and the request return to 0.
  PaletteUploadRequest() = 2;
  UploadBgMapsAndPalette();
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kVramBase + 0x6800 + 2046), 0x0101);
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kVramBase + 0x7800), 0);
  EXPECT_EQ(BgMapUploadFlags(), 0);
  EXPECT_EQ(ConsoleAddress<uint16_t>(kPaletteBase)[5], 0);
  EXPECT_EQ(PaletteUploadRequest(), 2);
  RequestPaletteUpload();
  UploadBgMapsAndPalette();
  EXPECT_EQ(ConsoleAddress<uint16_t>(kPaletteBase)[5], 0x7FFF);
  EXPECT_EQ(PaletteUploadRequest(), 0);
}

TEST_F(DisplayTest, AMapWhoseBaseWasNeverSetIsNotUploaded) {
  FillBgMap(BgMapBuffer(1), 0x1111);
  RequestOneBgMapUpload(1);
  UploadBgMapsAndPalette();  // no destination yet: nothing written anywhere
  EXPECT_EQ(BgMapUploadFlags(), 0);
  EXPECT_EQ(*ConsoleAddress<uint16_t>(kVramBase), 0);
}

TEST_F(DisplayTest, RegisterFlushWritesEveryShadowField) {
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  s.displayControl = 0x1F40;
  s.bgControl[3] = 0x1E0B;
  s.bgOffset[1] = {0x101, 0x0F0};
  s.windowV[1] = 0x10A0;
  s.windowOut = 0x3F;
  // Effect 1 goes to bits 6 and 7 as 0x40, and the two weights are packed as 12 + 4 x 256 =
  // 0x040C. First targets BG1 and the backdrop-side fifth flag give 0x02 + 0x10 = 0x12, and the
  // second-target backdrop bit is 0x2000.
  SetBlendEffect(1, 12, 4, 7);
  SetBlendFirstTargets(0, 1, 0, 0, 1);
  SetBlendBackdropSecond(1);
  s.bg2Affine = {256, -3, 4, 256, -0x1234567, 0x7654321};
  s.bg3Affine.y = 99;
  FlushDisplayRegisters();
  EXPECT_EQ(Reg16(kRegDisplayControl), 0x1F40);
  EXPECT_EQ(Reg16(kRegBgControl + 6), 0x1E0B);
  EXPECT_EQ(Reg16(kRegBgOffset + 4), 0x101);
  EXPECT_EQ(Reg16(kRegBgOffset + 6), 0x0F0);
  EXPECT_EQ(Reg16(kRegWindowV + 2), 0x10A0);
  EXPECT_EQ(Reg16(kRegWindowOut), 0x3F);
  EXPECT_EQ(Reg16(kRegBlendControl), 0x2000 | 0x40 | 0x12);
  EXPECT_EQ(Reg16(kRegBlendAlpha), 0x040C);
  EXPECT_EQ(Reg8(kRegBlendBrightness), 7);
  EXPECT_EQ(Reg16(kRegBg2Affine + 2), 0xFFFD);
  EXPECT_EQ(static_cast<int32_t>(Reg32(kRegBg2Affine + 8)), -0x1234567);
  EXPECT_EQ(Reg32(kRegBg3Affine + 12), 99u);
}

// A block of `width` x `height` entries whose value is 0x100 x stored row + column.
std::vector<uint8_t> Block(int width, int height) {
  // The header stores each size minus one, and the entries follow with the low byte first. A 4 x 3
  // block is thus 2 + 24 bytes long.
  std::vector<uint8_t> block = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const uint16_t entry = static_cast<uint16_t>(0x100 * row + column);
      block.push_back(static_cast<uint8_t>(entry));
      block.push_back(static_cast<uint8_t>(entry >> 8));
    }
  }
  return block;
}

struct StampCase {
  int x, y;
  int column, row;  // a map cell
  int expected;     // its entry, -1 when untouched
};

class StampTest : public DisplayTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampTest, ClipsAtTheMapEdgesWithRowsStoredBottomUp) {
  // 0xFFFF marks an untouched cell; no stamped entry can reach it, since the largest is 0x1000 +
  // 0x203.
  std::vector<uint16_t> map(kBgMapEntries, 0xFFFF);
  const std::vector<uint8_t> block = Block(4, 3);
  // The added 0x1000 puts every entry in bank 1. At (0, 0) the top left cell takes stored row 2,
  // which gives 0x200 + 0x1000 = 0x1200.
  StampTilemapBlock(map.data(), block.data(), GetParam().x, GetParam().y, 0x1000);
  const int cell = map[GetParam().row * 32 + GetParam().column];
  EXPECT_EQ(cell == 0xFFFF ? -1 : cell, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, StampTest,
    ::testing::Values(StampCase{0, 0, 0, 0, 0x1200},   // the top row is the last stored
                      StampCase{0, 0, 3, 2, 0x1003},   // the bottom row is the first stored
                      StampCase{-2, 0, 0, 0, 0x1202},  // last two columns land in 0 and 1
                      StampCase{-2, 0, 2, 0, -1},
                      StampCase{30, 0, 31, 0, 0x1201},  // first two columns land in 30 and 31
                      StampCase{30, 0, 0, 1, -1},       // nothing wraps
                      StampCase{0, -2, 0, 0, 0x1000},   // the bottom row alone shows
                      StampCase{5, 31, 5, 31, 0x1200},  // the top row alone shows
                      StampCase{32, 0, 31, 0, -1}, StampCase{-4, 0, 0, 0, -1}));

TEST_F(DisplayTest, ByteTilemapStampsRowsBottomUpAtTheShiftedStride) {
  const uint8_t block[] = {1, 1, 10, 11, 20, 21};  // 2 x 2, bottom row first
  uint8_t destination[64] = {};
  // The shift of 4 makes rows 16 bytes apart. Adding 0xF8 wraps in a byte, so it lowers each value
  // by 8: 20 + 248 = 268, stored as 12.
  StampByteTilemap(destination, block, 0xF8, 4);
  EXPECT_EQ(destination[0], 20 - 8);
  EXPECT_EQ(destination[1], 21 - 8);
  EXPECT_EQ(destination[16], 10 - 8);
  EXPECT_EQ(destination[17], 11 - 8);
  // A first byte of 0x80 is negative as a signed value, and the stamp then writes nothing, so the
  // earlier 12 stays.
  const uint8_t negative[] = {0x80, 0, 1};
  StampByteTilemap(destination, negative, 0, 0);
  EXPECT_EQ(destination[0], 12);
}

TEST_F(DisplayTest, ScrollGettersReadTheShadow) {
  SetBgScroll(2, 17, 300);
  EXPECT_EQ(GetBgScrollWord(2), 17);
  EXPECT_EQ(GetBgScrollY(2), 300);
  // Background numbers outside 0 to 3, on either side, read as 0.
  EXPECT_EQ(GetBgScrollWord(4), 0);
  EXPECT_EQ(GetBgScrollY(-1), 0);
}

struct BlitCase {
  const char* name;
  int sourceColumn, sourceRow, bg, x, y, width, height;
  int written;  // cells the block covers on the map
};

// Each destination cell, worked out alone: inside the block's rectangle
// and the map, it holds the source entry at the same offset.
TEST_F(DisplayTest, BlitTileRectClipsToTheMapOnEverySide) {
  std::vector<uint16_t> source(kBgMapEntries);
  // Each source cell has its own value, so a copy from the wrong row or column cannot pass by
  // chance.
  for (int i = 0; i < kBgMapEntries; ++i) source[static_cast<size_t>(i)] = static_cast<uint16_t>(0x4000 + i);
  // With x = -3 and width 5, the first three source columns are skipped and map column 0 takes
  // source column 3. Two columns by two rows remain, which is the 4 in the last field.
  const BlitCase cases[] = {
      {"inside", 1, 2, 1, 3, 4, 5, 6, 30},
      {"negative x skips source columns", 0, 0, 1, -3, 2, 5, 2, 4},
      {"negative y skips source rows", 2, 1, 1, 4, -2, 3, 5, 9},
      {"both negative", 0, 0, 1, -1, -1, 3, 3, 4},
      {"widths past column 32 are cut", 0, 1, 1, 30, 0, 30, 2, 4},
      {"rows past 32 are cut", 0, 0, 1, 0, 30, 2, 18, 4},
      {"a first column of 32 writes nothing", 0, 0, 1, 32, 0, 4, 4, 0},
      {"a first row of 32 writes nothing", 0, 0, 1, 0, 32, 4, 4, 0},
      {"clipped to nothing on the left", 0, 0, 1, -4, 0, 4, 4, 0},
      {"clipped to nothing above", 0, 0, 1, 0, -5, 4, 4, 0},
      {"background taken modulo 4", 0, 0, 5, 0, 0, 2, 2, 4},
  };
  for (const BlitCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int bg = 0; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), 0xFFFF);
    uint16_t* returned =
        BlitTileRectToBgMap(source.data(), c.sourceColumn, c.sourceRow, c.bg, c.x, c.y, c.width, c.height);
    const int bg = c.bg & 3;
    EXPECT_EQ(returned, BgMapBuffer(bg));
    int written = 0;
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 32; ++column) {
        const bool inside = column >= c.x && column < c.x + c.width && row >= c.y && row < c.y + c.height;
        // This index can fall outside the source for cells beyond the rectangle, so it is used
        // only when inside is true.
        const int from = (c.sourceRow + row - c.y) * 32 + c.sourceColumn + column - c.x;
        const uint16_t expected = inside ? source[static_cast<size_t>(from)] : 0xFFFF;
        ASSERT_EQ(BgMapBuffer(bg)[row * 32 + column], expected) << "column " << column << " row " << row;
        // Adds 1 for each covered cell. The total is compared with the hand count, so a wrong
        // rectangle in this check itself would show.
        written += inside;
      }
    }
    EXPECT_EQ(written, c.written);
    // The first cell of each other map must keep its filler, which catches a block sent to the
    // wrong background.
    for (int other = 0; other < kBgCount; ++other) {
      if (other == bg) continue;
      EXPECT_EQ(BgMapBuffer(other)[0], 0xFFFF) << "background " << other;
    }
  }
}

}  // namespace
