// The effect framework's tables and helpers: frame tables, gauges, palette
// levels, effect maps, scaled sprite lists, the sub-animation player, the
// sequence background and the hit dispatcher.
#include "battleanim/efx_framework.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_palette.h"
#include "data/battle_anim_modes.h"
#include "data/native_functions.h"
#include "data/quake_offset_tables.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "port/core/memory_map.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/battle/effect_slots.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace efx_framework_test {

// Drives the battle effect helpers directly and compares what they leave in memory: step results,
// tile codes, colours, map entries, sprite bytes and live procs. The plain tests call pure helpers
// on local arrays. The fixture tests first build console memory, the proc pool and two battle
// sides, and install ROM data before code reads it by address. Many helpers work on globals such
// as gBattleAnimSetup, gSideEfxStates and gEfxFlags, so cases reset what they changed before the
// next one runs. W keeps the expected step tables short enough to read as timelines.
constexpr uint16_t W = EFX_FRAME_WAIT;

// Timer and index both start at 0 and carry the position from call to call. The table's size is
// not passed on, so a table stepped to its end has to finish with a marker.
std::vector<uint16_t> StepResults(const std::vector<EfxFrame>& table, int calls) {
  int16_t timer = 0;
  int32_t index = 0;
  std::vector<uint16_t> results;
  for (int i = 0; i < calls; ++i) results.push_back(StepEfxFrameTable(&timer, &index, table.data()));
  return results;
}

// A frame of duration n gives its value once and then n - 1 waits: {5, 3} gives 5, W, W. The
// length is the sum of the durations before the first marker, 3 + 2 = 5 for the first table. A
// marker's own duration does not count, so the 9 beside the stop marker leaves that length at 1.
TEST(EfxFrameTableTest, ExamplesMarkersAndLength) {
  struct Case {
    const char* name;
    std::vector<EfxFrame> table;
    std::vector<uint16_t> results;
    int32_t length;
  };
  // The end and stop markers come back again on later calls, while hold and restart never show
  // themselves: the caller just sees frame values and waits. With one frame in the table, hold
  // shows that frame's value anew each time its 2 calls are over.
  const Case cases[] = {
      {"end", {{5, 3}, {6, 2}, {EFX_FRAME_END, 0}}, {5, W, W, 6, W, EFX_FRAME_END, EFX_FRAME_END}, 5},
      {"hold", {{1, 2}, {EFX_FRAME_HOLD, 0}}, {1, W, 1, W, 1, W}, 2},
      {"restart", {{1, 1}, {2, 1}, {EFX_FRAME_RESTART, 0}}, {1, 2, 1, 2, 1}, 2},
      {"stop marker", {{3, 1}, {kEfxFrameStopB, 9}}, {3, kEfxFrameStopB, kEfxFrameStopB}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StepResults(c.table, static_cast<int>(c.results.size())), c.results);
    EXPECT_EQ(EfxFrameTableLength(c.table.data(), static_cast<int>(c.table.size())), c.length);
  }
  // The count passed in bounds the search for a marker; when none lies within it the length is -1,
  // not the sum 2.
  const EfxFrame unended[] = {{1, 1}, {2, 1}};
  EXPECT_EQ(EfxFrameTableLength(unended, 2), -1);
}

// A duration of 0 acts as 65,536, the number of values a 16-bit timer can take. Result 0 is the
// frame's value, results 1 to 65,535 are waits and result 65,536 is the marker, so 65,538 calls
// reach the change with one to spare.
TEST(EfxFrameTableTest, DurationZeroHoldsFor65536Calls) {
  const std::vector<EfxFrame> table = {{7, 0}, {EFX_FRAME_END, 0}};
  const std::vector<uint16_t> results = StepResults(table, 65538);
  EXPECT_EQ(results[0], 7);
  EXPECT_EQ(results[1], W);
  EXPECT_EQ(results[65535], W);
  EXPECT_EQ(results[65536], EFX_FRAME_END) << "the frame lasted 65,536 calls";
  EXPECT_EQ(EfxFrameTableLength(table.data(), 2), 65536);
}

// Each cell stands for up to four points of the maximum, and its code depends on both its size and
// its fill. For 5/8 the first cell is full (0), the second has one point of four (3) and 14 closes
// the gauge. For 7/10 the second has three of four (1) and the third is a two-point cell with none
// filled (11). At 44/44 the eleven cells are used up, so no closing code follows.
TEST(EfxGaugeTest, HpGaugeCells) {
  struct Case {
    int current, maximum;
    std::vector<int> codes;
  };
  const int F = kGaugeNoTile;
  const Case cases[] = {
      {5, 8, {0, 3, 14, F, F, F, F, F, F, F, F}}, {7, 10, {0, 1, 11, F, F, F, F, F, F, F, F}},
      {0, 3, {8, F, F, F, F, F, F, F, F, F, F}},  {3, 3, {5, F, F, F, F, F, F, F, F, F, F}},
      {1, 1, {12, F, F, F, F, F, F, F, F, F, F}}, {44, 44, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t out[kBattleHpGaugeCells];
    // The 0xAA pattern matches none of the expected codes, so a cell the builder skipped would
    // show up. Cells past the gauge's end must be written too, as kGaugeNoTile.
    std::memset(out, 0xAA, sizeof out);
    BuildBattleHpGaugeTiles(out, c.current, c.maximum);
    EXPECT_EQ(std::vector<int>(out, out + kBattleHpGaugeCells), c.codes) << c.current << "/" << c.maximum;
  }
  uint8_t untouched[kBattleHpGaugeCells];
  std::memset(untouched, 0xAA, sizeof untouched);
  BuildBattleHpGaugeTiles(untouched, 0, 0);
  EXPECT_EQ(untouched[0], 0xAA) << "a maximum of 0 writes nothing";
}

// The first cell covers the values up to 6, the eleven middle cells eight values each from 6 to
// 93, and the last starts at 94. Middle cell n begins at 6 + 8 * (n - 1), runs from code 8 upwards
// while partly filled, and shows 7 when empty and 16 when full.
TEST(EfxGaugeTest, ExpGaugeCodes) {
  uint8_t out[kExpGaugeCodes];
  BuildExpGaugeTiles(out, 0);
  EXPECT_EQ(std::vector<int>(out, out + kExpGaugeCodes),
            (std::vector<int>{0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 17}));
  BuildExpGaugeTiles(out, 100);
  EXPECT_EQ(std::vector<int>(out, out + kExpGaugeCodes),
            (std::vector<int>{6, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 23}));
  // The last cell rises by one code per value, from 18 at 94 to 22 at 98. 99 gives 23, the same
  // code as 100, so the gauge looks full one value early.
  for (int value = 94; value <= 98; ++value) {
    BuildExpGaugeTiles(out, value);
    EXPECT_EQ(out[12], 18 + value - 94) << value;
  }
  BuildExpGaugeTiles(out, 99);
  EXPECT_EQ(out[12], 23);
  // 17 lies 3 above the cell's first value 14, hence 8 + 3. The cell before it must be full and
  // the one after it empty.
  BuildExpGaugeTiles(out, 17);  // cell 2 covers 14..21
  EXPECT_EQ(out[1], 16);
  EXPECT_EQ(out[2], 8 + 3);
  EXPECT_EQ(out[3], 7);
}

// Five bits per channel, red lowest. Nothing is masked, so a channel above 31 would spill into the
// next one; callers stay within 0 to 31.
uint16_t EfxColor(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

TEST(EfxPaletteTest, LevelsGreyAndChannels) {
  uint16_t colors[32];
  // Red rises, green falls and blue wraps, so the channels differ and a mix-up between them shows.
  // The 32 colours make two banks of 16.
  for (int i = 0; i < 32; ++i) colors[i] = EfxColor(i, 31 - i, (3 * i) % 32);
  uint16_t copy[32];

  std::memcpy(copy, colors, sizeof copy);
  FadePaletteToBlack(copy, 0, 2, 0);
  EXPECT_EQ(std::memcmp(copy, colors, sizeof copy), 0) << "level 0 leaves the colours";
  FadePaletteToBlack(copy, 0, 2, 16);
  for (uint16_t c : copy) EXPECT_EQ(c, 0);

  std::memcpy(copy, colors, sizeof copy);
  // The arguments after the buffer are first bank, bank count and level. Starting at bank 1 must
  // leave the first 16 colours, 32 bytes, as they were.
  FadePaletteToWhite(copy, 1, 1, 16);
  EXPECT_EQ(std::memcmp(copy, colors, 32), 0) << "bank 0 untouched";
  for (int i = 16; i < 32; ++i) EXPECT_EQ(copy[i], 0x7FFF);
  std::memcpy(copy, colors, sizeof copy);
  // Level 8 is half way: each channel gains (31 - c) * 16 >> 5. Colour 1 is (1, 30, 3), which
  // becomes (16, 30, 17); green's half step is rounded down to nothing.
  FadePaletteToWhite(copy, 0, 1, 8);
  EXPECT_EQ(copy[1], EfxColor(1 + (30 * 16 >> 5), 30 + (1 * 16 >> 5), 3 + (28 * 16 >> 5)));

  std::memcpy(copy, colors, sizeof copy);
  GrayscalePaletteBanks(copy, 0, 1);
  // Red, green and blue weigh 3, 6 and 1 tenths. Colour 10 is (10, 21, 30), so the sum is 186 and
  // the grey is 18 after the division drops the rest.
  const int grey = (3 * 10 + 6 * 21 + 30) / 10;
  EXPECT_EQ(copy[10], EfxColor(grey, grey, grey));
  uint8_t bytes[3];
  PaletteToGrayscale(&colors[10], bytes, 1);
  EXPECT_EQ(bytes[0], grey);
  EXPECT_EQ(bytes[2], grey);

  uint8_t start[3], target[3];
  // Steps are signed because a channel may fall: blue goes from 31 to 1 here, while green stays at
  // 10 and needs a step of zero.
  int16_t steps[3];
  const uint16_t from = EfxColor(0, 10, 31), to = EfxColor(31, 10, 1);
  UnpackPaletteChannels(&from, start, 1);
  UnpackPaletteChannels(&to, target, 1);
  // Red has to climb 31 in 5 steps, which does not divide evenly. Position 5 of 5 must still give
  // the exact target, with no rounding left over.
  ComputeColorSteps(start, target, steps, 1, 5);
  uint16_t out;
  PackPaletteChannels(&out, start, target, steps, 1, 0, 5);
  EXPECT_EQ(out, from);
  PackPaletteChannels(&out, start, target, steps, 1, 5, 5);
  EXPECT_EQ(out, to);
  // The return value tells whether the blend has arrived: false at position 0 of 4, true at 4 of
  // 4. The colours are written in both cases.
  EXPECT_FALSE(BlendPaletteColors(&from, &to, &out, 1, 0, 4));
  EXPECT_EQ(out, from);
  EXPECT_TRUE(BlendPaletteColors(&from, &to, &out, 1, 4, 4));
  EXPECT_EQ(out, to);
}

class EfxDisplayTest : public ConsoleTest {
 protected:
  // The base fixture comes first, since the later calls work on the console state it sets up. ROM
  // data is not installed here: a test that needs some adds it to rom and then calls Install
  // itself, before it runs code that reads those addresses.
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    UseBattleEfxResources();
    EffectSlots::Install();
    SplitSpriteBuffer(0);
    UploadSpriteTail();
  }

  // A 30 x 20 map whose entry at (x, y) is y * 30 + x + 1.
  static std::vector<uint16_t> TestMap(int bias = 0) {
    // Each entry has its own number, so a wrong row, column or mirror shows at once. A bias of
    // 1000 keeps the far map's 1001 to 1600 apart from the near map's 1 to 600.
    std::vector<uint16_t> map(kEfxMapWidth * kEfxMapHeight);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint16_t>(i + 1 + bias);
    return map;
  }
  // The halfwords are copied as bytes in host order before encoding, so the map comes out
  // unchanged when the loader unpacks it.
  uint32_t PlaceCompressed(const std::vector<uint16_t>& map) {
    std::vector<uint8_t> raw(map.size() * 2);
    std::memcpy(raw.data(), map.data(), raw.size());
    return rom.Add(EncodeLz77(raw));
  }

  RomBuilder rom;
};

TEST_F(EfxDisplayTest, MapsMirroredForTheLeftWithTheFlipBitAndChosenByDistance) {
  const std::vector<uint16_t> nearMap = TestMap(), farMap = TestMap(1000);
  const uint32_t nearAddress = PlaceCompressed(nearMap), farAddress = PlaceCompressed(farMap);
  const uint32_t rawAddress = rom.Add({reinterpret_cast<const uint8_t*>(nearMap.data()), nearMap.size() * 2});
  rom.Install();
  const uint16_t* bg1 = BgMapBuffer(1);
  // The loader adds the effect's palette bank, in the top four bits, and its first tile to every
  // entry. The expected values must carry the same sum.
  const int added = (kEfxBgPalette << 12) + kEfxBgTileBase;
  struct Case {
    const char* name;
    int distance;
    AnimInstance* anim;
    bool fullScreen;
    int bias;
  };
  const Case cases[] = {
      {"right near", 0, EffectSlots::RightMain(), false, 0},
      {"left near", 0, EffectSlots::LeftMain(), false, 0},
      {"right far", 2, EffectSlots::RightMain(), false, 1000},
      {"left far", 4, EffectSlots::LeftMain(), false, 1000},
      {"left uncompressed", 0, EffectSlots::LeftMain(), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBattleAnimSetup.state.distanceMode = c.distance;
    // Map and upload flags are cleared for each case, otherwise the tiles or the request of the
    // case before could make a loader that did nothing pass.
    FillBgMap(BgMapBuffer(1), 0);
    BgMapUploadFlags() = 0;
    if (c.fullScreen) {
      LoadEfxTilemapFullScreen(c.anim, rawAddress, rawAddress);
    } else {
      LoadEfxTilemap(c.anim, nearAddress, farAddress);
    }
    const bool right = IsAnimOnRight(c.anim);
    for (int y : {0, 7, 19}) {
      for (int x : {0, 1, 29}) {
        // Source rows are 30 entries long and the background's 32, so the row stride changes on
        // the way. Left near, x 1 and y 7: source number 212 lands at 7 * 32 + 28 = 252. The flip
        // bit is toggled rather than set, so an entry that already has it loses it.
        const uint16_t source = static_cast<uint16_t>(y * 30 + x + 1 + c.bias + added);
        const int column = right ? x : 29 - x;
        EXPECT_EQ(bg1[y * 32 + column], right ? source : source ^ 0x400) << x << "," << y;
      }
    }
    EXPECT_EQ(bg1[30], 0) << "columns 30 and 31 stay";
    EXPECT_EQ(bg1[20 * 32], 0) << "row 20 stays";
    // Bit n of the flags asks for the upload of background n, so 2 stands for BG1.
    EXPECT_EQ(BgMapUploadFlags() & 2, 2);
  }
}

TEST_F(EfxDisplayTest, TilemapHelpers) {
  uint16_t map[32 * 4] = {};
  const uint16_t source[] = {0x0001, 0x6402, 0x0403};
  // Palette 1 and tile offset 0x100 add 0x1100 to each entry, the row is reversed and the flip bit
  // toggled. The last source entry thus comes first: 0x0403 becomes 0x1503 and then 0x1103.
  CopyTilemapRectFlipped(source, map, 3, 1, 1, 0x100);
  EXPECT_EQ(map[0], ((0x0403 + 0x1100) ^ 0x400));
  EXPECT_EQ(map[1], ((0x6402 + 0x1100) ^ 0x400) & 0xFFFF);
  EXPECT_EQ(map[2], ((0x0001 + 0x1100) ^ 0x400));
  // A tile argument of -1 keeps the low 12 bits as they are: map[0] goes from 0x1103 to 0x2103.
  RecolorTilemapRect(map, 3, 1, 2, -1);
  EXPECT_EQ(map[0] >> 12, 2);
  EXPECT_EQ(map[0] & 0xFFF, (0x1503 ^ 0x400) & 0xFFF);
  // Four bits are left for the palette, so 0x13 counts as 3. The map's rows are 32 entries apart:
  // index 65 is the second row's second cell, and 34 lies just right of the rectangle.
  FillTilemapRect(map + 32, 2, 2, 0x13, 5);
  EXPECT_EQ(map[32], 0x3005);
  EXPECT_EQ(map[65], 0x3005);
  EXPECT_EQ(map[34], 0);
  // -1 for both palette and tile means no change; it is not added as a number.
  AddToTilemapRect(map + 32, 1, 1, -1, -1);
  EXPECT_EQ(map[32], 0x3005);
  uint16_t banks[3] = {0x5001, 0x6001, 0xB001};
  // Of these three, the entry in bank 6 moves, to bank 11. The others keep their bank, and the
  // tile number stays 1.
  RemapTilemapBanks(banks, 3, 1);
  EXPECT_EQ(banks[0], 0x5001);
  EXPECT_EQ(banks[1], 0xB001);
  EXPECT_EQ(banks[2], 0xB001);
}

TEST_F(EfxDisplayTest, ScaledSpriteListAddsTheFourMatricesAndScalesAboutEachCentre) {
  // A 16 x 16 sprite flipped horizontally at (-8, 4), and a 32 x 8 wide one.
  const uint32_t square16 = 1u << 30;
  const uint32_t flippedH = 1u << 28;
  const uint32_t wide32x8 = (1u << 14) | (1u << 30);
  const std::vector<uint8_t> source =
      AnimSpriteListWriter().Sprite(square16 | flippedH, 0x11, -8, 4).Sprite(wide32x8, 0x22, 0, -16).Bytes();
  // Lists are read from console memory, like the ROM's.
  constexpr uint32_t kSource = 0x02030000, kOut = 0x02031000;
  std::memcpy(ConsoleAddress<uint8_t>(kSource), source.data(), source.size());
  // The output grows by 48 bytes for four matrices of 12 bytes each. The other 16 bytes hold a
  // 0xEE pattern that shows how far the builder writes.
  std::vector<uint8_t> out(source.size() + 48 + 16, 0xEE);
  std::memcpy(ConsoleAddress<uint8_t>(kOut), out.data(), out.size());
  // 256 is natural size and the parameters are inverse scales, as the sprite hardware takes them:
  // 512 halves the width and 128 doubles the height.
  BuildScaledSpriteList(ConsoleAddress<const uint8_t>(kSource), ConsoleAddress<uint8_t>(kOut), 512, 128);
  std::memcpy(out.data(), ConsoleAddress<uint8_t>(kOut), out.size());
  auto at32 = [&](size_t offset) {
    uint32_t v;
    std::memcpy(&v, &out[offset], 4);
    return v;
  };
  auto at16 = [&](size_t offset) {
    int16_t v;
    std::memcpy(&v, &out[offset], 2);
    return static_cast<int>(v);
  };
  // The four matrices differ just in sign: bit 0 of the matrix number mirrors x and bit 1 mirrors
  // y. An affine sprite has no flip bits of its own, so a flipped one has to pick the matching
  // matrix.
  for (int m = 0; m < 4; ++m) EXPECT_EQ(at32(12 * m), 0xFFFF0004u) << m;
  EXPECT_EQ(std::vector<int>({at16(4), at16(6), at16(8), at16(10)}), (std::vector<int>{512, 0, 0, 128}));
  EXPECT_EQ(std::vector<int>({at16(16), at16(18), at16(20), at16(22)}), (std::vector<int>{-512, 0, 0, 128}));
  EXPECT_EQ(std::vector<int>({at16(28), at16(30), at16(32), at16(34)}), (std::vector<int>{512, 0, 0, -128}));
  EXPECT_EQ(std::vector<int>({at16(40), at16(42), at16(44), at16(46)}), (std::vector<int>{-512, 0, 0, -128}));
  // First sprite: matrix 1 (horizontal flip), affine on.
  EXPECT_EQ(at32(48), ((square16 | flippedH) & 0xC1FFFFFFu) + (1u << 25) + 0x100);
  EXPECT_EQ(at16(52), 0x11);
  // The sprite's centre is scaled about the origin and half its size taken off again. The first
  // sprite's centre (0, 12) moves to (0, 24), so its corner is (-8, 16). The mask above clears the
  // bits that held the flip, because an affine sprite keeps its matrix number there.
  EXPECT_EQ(at16(54), 256 * 8 / 512 - 8 + 256 * -8 / 512);
  EXPECT_EQ(at16(56), 256 * 8 / 128 - 8 + 256 * 4 / 128);
  // Without a flip the matrix number is 0, so just the affine bit is added. The centre (16, -12)
  // moves to (8, -24), and the corner of the 32 x 8 sprite to (-8, -28).
  EXPECT_EQ(at32(60), wide32x8 + 0x100);
  EXPECT_EQ(at16(66), 256 * 16 / 512 - 16 + 0);
  EXPECT_EQ(at16(68), 256 * 4 / 128 - 4 + 256 * -16 / 128);
  EXPECT_EQ(at32(72), 1u) << "terminator copied";
  // The terminator is a word at 72 and halfwords at 76, 78 and 80; offset 82 is the first byte
  // after it.
  EXPECT_EQ(out[82], 0xEE) << "with three halfwords, no more";
}

// List A is up for three frames, two from its own word and one from the wait word. List B is up
// for two, its own frame and one more at the end word. The loop mode decides what follows: the
// proc ends, A starts over, or B stays.
TEST_F(EfxDisplayTest, SubAnimPlayerLoopModes) {
  const uint32_t listA = AnimSpriteListWriter().Square(0, 0xA, 0, 0).Place(rom);
  const uint32_t listB = AnimSpriteListWriter().Square(0, 0xB, 0, 0).Place(rom);
  const std::vector<uint32_t> words = {animword::Frame(listA, 2), animword::kWait | 1,
                                       animword::Frame(listB, 1), animword::kEnd};
  const uint32_t frames = rom.Add({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4});
  rom.Install();
  struct Case {
    int loopMode;
    std::string shown;  // per frame: the list drawn, '.' for none, '|' once the proc ended
  };
  const Case cases[] = {
      {kSubAnimStopAtEnd, "AAABB|"},
      {kSubAnimRestart, "AAABBAAABB"},
      {kSubAnimHoldLast, "AAABBBBBBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loopMode);
    // The restart and hold modes never end by themselves, so the pool is reset to get rid of the
    // player from the case before.
    ProcSystemInit();
    Proc* proc =
        StartSubAnimPlayer(10, 20, ConsoleAddress<const uint32_t>(frames), c.loopMode, 0x100, 0, ProcTree(3));
    std::string shown;
    for (size_t frame = 0; frame < c.shown.size(); ++frame) {
      // Emptying the sprite list before each run puts the write position back at the table's
      // start. That is how a frame that draws nothing is told apart from one that draws.
      UploadSpriteTail();
      ProcRunTree(gProcTreeRoots[3]);
      if (!ProcIsLive(proc)) {
        shown += '|';
        break;
      }
      const SpriteEntry* first = ShadowSpriteTable();
      // The mask drops the 0x100 base and leaves 0x0A or 0x0B. Taking away 0x10A gives -0x100 or
      // -0xFF, and the cast to char drops the multiple of 256, which leaves 'A' or 'B'.
      shown += gSpriteWritePosition == first ? '.' : static_cast<char>('A' + (first->attr2 & 0xFF) - 0x10A);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(EfxDisplayTest, SequenceBackgroundPlacementIsClipped) {
  uint16_t* tiles = reinterpret_cast<uint16_t*>(CurrentEfxResources().bgTileBuffer);
  // The effect tile buffer is the source of the placed map: 32 x 32 entries, numbered from 1 so
  // that none equals the cleared buffer's 0.
  for (int i = 0; i < 32 * 32; ++i) tiles[i] = static_cast<uint16_t>(i + 1);
  gSideEfxStates[0].kind = kSideEfxSpecial;
  struct Case {
    int distance;
    int firstColumn;  // where source column 31 lands
  };
  // A left-side sequence is mirrored, so source column 31 comes first. At distance 2 it would land
  // at -15, and 15 columns are cut off: buffer column 0 shows source column 16, whose entry 17
  // becomes 0x6411 with bank 6 and the flip bit.
  for (const Case& c : {Case{0, 18}, Case{1, 11}, Case{2, -15}}) {
    SCOPED_TRACE(c.distance);
    ClearSequenceBgBuffer(0);
    gBattleAnimSetup.state.distanceMode = c.distance;
    ResetSequenceBackground();
    for (int row : {0, 31}) {
      for (int column = 0; column < kSequenceBgColumns; ++column) {
        const int x = column - c.firstColumn;  // 0..31 within the placed map
        const uint16_t want =
            x >= 0 && x < 32 ? static_cast<uint16_t>(((row * 32 + 31 - x + 1) + 0x6000) ^ 0x400) : 0;
        ASSERT_EQ(gSequenceBgBuffer[row * kSequenceBgColumns + column], want) << row << "," << column;
      }
    }
    EXPECT_EQ(gSequenceBgBuffer[32 * kSequenceBgColumns + 20], 0) << "rows below the map stay";
  }
  gSideEfxStates[0].kind = 0;
  // The fill value is a pair of entries with the low half first, so even entries get 1 and odd
  // ones 2. The scroll checks below rely on this pattern still being in the buffer.
  ClearSequenceBgBuffer(0x00020001);
  EXPECT_EQ(gSequenceBgBuffer[0], 1);
  EXPECT_EQ(gSequenceBgBuffer[1], 2);
  FillBattleBgBuffer(0x00040003);
  EXPECT_EQ(gBattleBgBuffer[0], 3);
  EXPECT_EQ(gBattleBgBuffer[kBattleBgBufferRows * kBattleBgBufferColumns - 1], 4);
  gBattleAnimSetup.state.distanceMode = 0;
  PlaceSequenceBackground(0, 0);
  EXPECT_EQ(gSequenceBgBuffer[0], 1) << "without a sequence nothing is placed";

  // Scrolling far past the buffer copies nothing from outside it.
  gSideEfxStates[0].kind = kSideEfxSpecial;
  // A value found nowhere in the buffer, so an entry left alone can be told from one that was
  // copied.
  FillBgMap(BgMapBuffer(3), 0x1234);
  ScrollSequenceBackground(400, 600);
  EXPECT_EQ(BgMapBuffer(3)[0], 0x1234);
  // A tile is 8 pixels wide, so -264 is 33 columns to the left. Buffer column 33 is therefore the
  // one at the map's left edge when the scroll is 0.
  ScrollSequenceBackground(-264, 0);  // column 0 of the buffer at map column 0
  EXPECT_EQ(BgMapBuffer(3)[0], 1);
  EXPECT_EQ(BgMapBuffer(3)[1], 2);
  EXPECT_EQ(BgMapUploadFlags() & 8, 8);
}

TEST_F(EfxDisplayTest, NativeEntriesRestoreTheBlendAndTheCallingSidesSequencePalette) {
  std::vector<uint8_t> colors(32);
  // No byte is zero, so the loaded palette cannot be mistaken for an empty bank.
  for (int i = 0; i < 32; ++i) colors[i] = static_cast<uint8_t>(i + 1);
  rom.PutBytes(0x089D2590, colors);
  rom.Install();
  gSideEfxStates[0].kind = kSideEfxSpecial;
  // Bit 6 is set in this value, which selects alpha blending. The first routine has to clear the
  // mode bits 6 and 7 and ask for a palette upload.
  gDisplayRegisterShadow.blendControl = 0x0042;
  PaletteUploadRequest() = 0;
  // These routines are found by their address, as an animation command would name them, and called
  // with the instance they act for.
  LookupAnimRoutine(0x0807097C)(EffectSlots::RightMain());
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0);
  EXPECT_EQ(PaletteUploadRequest(), 1);
  LookupAnimRoutine(0x080709B8)(EffectSlots::RightMain());
  EXPECT_EQ(std::memcmp(&gPaletteBuffer[7 * 16], colors.data(), 32), 0) << "bank 7 for the right side";
  // Bank 6, the left side's, must not get the colours as well, although it is the left record that
  // holds the sequence.
  EXPECT_NE(std::memcmp(&gPaletteBuffer[6 * 16], colors.data(), 32), 0);
}

// Addresses outside the ROM, data cut short by its end and places far off
// the buffers: nothing is read or written outside them.
TEST_F(EfxDisplayTest, HostileAddressesAndLists) {
  // An LZ77 header claiming 64 KB, the ROM's last bytes.
  const uint32_t end = 0x08180000;
  rom.Put32(end - 4, 0x01000010);
  const uint32_t listA = AnimSpriteListWriter().Square(0, 0xA, 0, 0).Place(rom);
  // Frame words without an end, up to the end of the ROM's data.
  const uint32_t frames = end - 12;
  rom.Put32(frames, animword::Frame(listA, 1));
  rom.Put32(frames + 4, animword::Frame(0x0F000000, 1));  // a list nowhere
  rom.Put32(frames + 8, animword::Frame(listA, 1));
  // A sprite list without its terminator, cut by the end of the data.
  const uint32_t cutList = end - 40;
  // Seven words fill the space from end - 40 to end - 12, and the three frame words follow them.
  // Read as a sprite list, that makes 40 bytes: three whole entries of 12 and 4 bytes too few for
  // a fourth.
  for (uint32_t a = cutList; a < frames; a += 4) rom.Put32(a, 0x00004000);
  rom.Install();
  // Collects what the loaders write to stderr; the text itself is not checked.
  StderrCapture capture;

  LoadEfxBgGfx(end - 4, 0x10000);
  LoadEfxObjGfx(end - 4, -5);
  LoadEfxBgGfx(0x02000000, 0x2000);  // work RAM is no ROM data
  LoadEfxBgPalette(end - 8, 4096);
  LoadEfxObjPalette(0x0A000000, 32);
  LoadEfxTilemap(EffectSlots::LeftMain(), end - 4, end - 4);
  LoadEfxTilemapSized(EffectSlots::RightMain(), end - 4, 100, 100);
  LoadEfxTilemapFullScreen(EffectSlots::RightMain(), end - 16, end - 16);
  EXPECT_EQ(CreateEfxObjAnim(EffectSlots::LeftMain(), 0, 0x0A000000, end, end), nullptr);

  ProcSystemInit();
  // One player per loop mode runs in the same tree. Twelve frames are well beyond the three
  // single-frame words, so each player has to deal with the end of the data.
  for (int mode : {kSubAnimStopAtEnd, kSubAnimRestart, kSubAnimHoldLast}) {
    StartSubAnimPlayer(0, 0, ConsoleAddress<const uint32_t>(frames), mode, 0, 0, ProcTree(3));
  }
  for (int frame = 0; frame < 12; ++frame) {
    UploadSpriteTail();
    ProcRunTree(gProcTreeRoots[3]);
  }
  uint8_t* out = ConsoleAddress<uint8_t>(0x02031000);
  std::memset(out, 0xEE, 0x400);
  BuildScaledSpriteList(ConsoleAddress<const uint8_t>(cutList), out, 256, 256);
  // 48 bytes of matrices and three entries of 12 take 84 bytes, so offset 84 must still hold the
  // fill pattern.
  EXPECT_EQ(out[48 + 3 * 12], 0xEE) << "three sprites fit before the data ends; nothing after them";

  // A sequence must be active here, since without one the placement returns before it looks at the
  // position. The kind is set back to 0 afterwards because the record is global.
  gSideEfxStates[0].kind = kSideEfxDragon;
  PlaceSequenceBackground(-10000, 10000);
  PlaceSequenceBackground(10000, -10000);
  ScrollSequenceBackground(-100000, 100000);
  gSideEfxStates[0].kind = 0;
  capture.Take();
}

// The upload request and the secondary generator live in console memory.
class EfxConsolePaletteTest : public ConsoleTest {};

TEST_F(EfxConsolePaletteTest, ColourRingsWrapAndRandomStaysInRange) {
  const uint16_t ring[] = {10, 11, 12};
  uint16_t palette[kPaletteBufferColors] = {};
  // The arguments after the palette are start, ring length and count. From index 2, four colours
  // of a ring of three are 12, 10, 11, 12, and the 0 after them shows that no fifth was written.
  // Background colours start at entry 16 and sprite colours at 288, while CopyColorRing writes to
  // the pointer it is given.
  CycleEfxBgColors(ring, palette, 2, 3, 4);
  EXPECT_EQ(std::vector<int>(palette + 16, palette + 21), (std::vector<int>{12, 10, 11, 12, 0}));
  CycleEfxObjColors(ring, palette, 0, 3, 2);
  EXPECT_EQ(std::vector<int>(palette + 288, palette + 291), (std::vector<int>{10, 11, 0}));
  CopyColorRing(ring, palette, 1, 3, 3);
  EXPECT_EQ(std::vector<int>(palette, palette + 4), (std::vector<int>{11, 12, 10, 0}));
  for (int i = 0; i < 200; ++i) {
    // The bound itself may come up, so the range has six values, 0 to 5.
    const int value = RandomBelowOrEqual(5);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 5);
  }
}

TEST(EfxDistanceTest, OffsetByMode) {
  const int offsets[] = {0, 16, 24, 0, 0};
  for (int mode = 0; mode < 5; ++mode) {
    gBattleAnimSetup.state.distanceMode = static_cast<int16_t>(mode);
    EXPECT_EQ(GetEfxDistanceOffset(), offsets[mode]) << mode;
  }
  // The distance mode is global and this test has no fixture to reset it.
  gBattleAnimSetup.state.distanceMode = 0;
}

// The dispatcher's calls for a blow on the right main instance.
class EfxHitDispatchTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // Clears the setup before the rounds and HP are filled in, so flags and HP of an earlier test
    // do not decide which reaction the dispatcher picks.
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    ProcSystemInit();
    EffectSlots::Install();
    gEfxFlags = {};
    // Round 0 of each side: a plain hit; the right side goes 20 -> 14, the
    // left stays at 30.
    gBattleAnimSetup.rounds[0] = 0;
    gBattleAnimSetup.rounds[1] = 0;
    SetHp(1, 20, 14);
    SetHp(0, 30, 30);
  }
  static void SetHp(int side, int before, int after) {
    // The HP list holds two entries per round, left then right, so side + 2 is the same side one
    // step later. Equal values mean a blow without damage.
    gBattleAnimSetup.roundHp[side] = static_cast<uint16_t>(before);
    gBattleAnimSetup.roundHp[side + 2] = static_cast<uint16_t>(after);
  }
  // The hit quake, then the HP-bar and unit flashes started (ended again
  // here): side, delay, frames and the unit flash's value.
  std::string Calls() const {
    // Turns the live effects into text and ends them, so a second call without a new blow would
    // find none. Reactions and flashes are sought name by name, which makes their order follow the
    // name lists and not their places in the pool.
    std::string out;
    for (Proc& proc : gProcPool) {
      if (!ProcIsLive(&proc) || !proc.name || std::string(proc.name) != "efxHitQuake") continue;
      const EfxHitQuakeProc* quake = ProcUserArea<EfxHitQuakeProc>(&proc);
      // Looks for the quake's table among presets 0 to 4. If none matches the count stops at 5, so
      // a 5 in the text means a table other than those five.
      int preset = 0;
      while (preset < 5 && EfxHitQuakeTable(preset) != quake->table) ++preset;
      out += "efxHitQuake " + std::to_string(IsAnimOnRight(quake->struck)) + " " +
             std::to_string(IsAnimOnRight(quake->striker)) + " " + std::to_string(preset) + "; ";
      ProcTerminate(&proc);
      // Ending the proc from outside leaves its busy flag set, so the flag is cleared by hand
      // before the next blow.
      gEfxFlags.efxHitQuakeActive = 0;
    }
    // The reactions to the blow: the struck side, and the drain flag or the
    // word where the reaction keeps one.
    for (const char* name : {"efxHPBar", "efxHPBarResire", "efxAvoid", "efxStatusCHG", "efxNoDamage",
                             "efxNoDamageYure", "efxDamageMojiEffect"}) {
      for (Proc& proc : gProcPool) {
        if (!ProcIsLive(&proc) || !proc.name || std::string(proc.name) != name) continue;
        const HitReactionState* r = HitReactionOf(&proc);
        out += std::string(name) + " " + std::to_string(IsAnimOnRight(r->barAnim));
        if (std::string(name) == "efxNoDamage" || std::string(name) == "efxDamageMojiEffect")
          out += " " + std::to_string(r->isMiss);
        out += "; ";
        ProcTerminate(&proc);
      }
    }
    // Cleared for the same reason: the HP bar procs were ended here and did not finish by
    // themselves.
    gEfxFlags.efxHpBarBusy = 0;
    for (const char* name : {"efxFlashHPBar", "efxFlashUnit"}) {
      for (Proc& proc : gProcPool) {
        if (!ProcIsLive(&proc) || !proc.name || std::string(proc.name) != name) continue;
        const EffectProc* e = EfxProcOf(&proc);
        out += std::string(name) + " " + std::to_string(IsAnimOnRight(e->anim)) + " " +
               std::to_string(e->timer2) + " " + std::to_string(e->timer3);
        if (std::string(name) == "efxFlashUnit") out += " " + std::to_string(e->isMiss);
        out += "; ";
        ProcTerminate(&proc);
      }
    }
    // The status colours the blow set, then both back to none.
    const int left = GetStatusEfxState(EffectSlots::LeftMain());
    const int right = GetStatusEfxState(EffectSlots::RightMain());
    if (left || right) out += "status " + std::to_string(left) + " " + std::to_string(right) + "; ";
    // A side that already has a status colour keeps it, so one left over would hide what the next
    // blow sets.
    SetStatusEfxState(EffectSlots::LeftMain(), 0);
    SetStatusEfxState(EffectSlots::RightMain(), 0);
    return out;
  }
};

TEST_F(EfxHitDispatchTest, StartHitOnAnimCases) {
  struct Case {
    const char* name;
    int isMiss;
    uint16_t leftFlags, rightFlags;
    bool equalHp;
    bool critical;
    const char* calls;
  };
  // The flags belong to the side's current round. 0x8000 on the striker turns the blow round, so
  // struck and striker change places; 0x2000 gives the opposite side its status colour. A miss
  // value of 2 starts nothing even with both sides flagged, and a critical striker changes just
  // the quake preset, from 3 to 4.
  const Case cases[] = {
      {"miss", 1, 0, 0, false, false, "efxAvoid 1; efxDamageMojiEffect 1 1; "},
      {"no reaction", 2, 0x2000, 0x2000, false, false, ""},
      {"hit", 0, 0, 0, false, false,
       "efxHitQuake 1 0 3; efxHPBar 1; efxFlashHPBar 1 0 5; efxFlashUnit 1 0 8 0; "},
      {"critical striker", 0, 0, 0, false, true,
       "efxHitQuake 1 0 4; efxHPBar 1; efxFlashHPBar 1 0 5; efxFlashUnit 1 0 8 0; "},
      {"equal HP", 0, 0, 0, true, false, "efxNoDamage 1 0; efxNoDamageYure 1; efxDamageMojiEffect 1 0; "},
      {"backfire on the striker", 0, 0x8000, 0, false, false,
       "efxHitQuake 0 1 3; efxHPBar 0; efxFlashHPBar 0 0 5; efxFlashUnit 0 0 8 0; "},
      {"status colours, opponent first", 0, 0x2000, 0x2000, true, false,
       "efxNoDamage 1 0; efxNoDamageYure 1; efxDamageMojiEffect 1 0; status 1 1; "},
  };
  StartEfxStatusUnit(EffectSlots::LeftMain());
  StartEfxStatusUnit(EffectSlots::RightMain());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBattleAnimSetup.rounds[0] = c.leftFlags;
    gBattleAnimSetup.rounds[1] = c.rightFlags;
    SetHp(1, 20, c.equalHp ? 20 : 14);
    // The backfire takes the left side's HP step.
    SetHp(0, 30, c.leftFlags & 0x8000 ? 25 : 30);
    // Written for every case, so the critical mode of one case does not carry over into the next.
    EffectSlots::LeftMain()->mode = static_cast<uint8_t>(c.critical ? kAnimModeCriticalNear : 0);
    StartHitOnAnim(EffectSlots::RightMain(), c.isMiss);
    EXPECT_EQ(Calls(), c.calls);
  }
  // A side already in a status colour keeps it.
  SetStatusEfxState(EffectSlots::LeftMain(), 2);
  // Flags and HP are still those of the last case, which gave 1 to both sides. The left side now
  // stays at 2 while the right one gets 1 again.
  StartHitOnAnim(EffectSlots::RightMain(), 0);
  EXPECT_EQ(Calls(), "efxNoDamage 1 0; efxNoDamageYure 1; efxDamageMojiEffect 1 0; status 2 1; ");
}

TEST_F(EfxHitDispatchTest, HeavyDrainAndStatusVariants) {
  // Runs on the fixture's HP step from 20 to 14. The one difference from a plain hit is the quake,
  // whose table is none of presets 0 to 4.
  StartHitOnAnimHeavy(EffectSlots::RightMain(), 0);
  EXPECT_EQ(Calls(), "efxHitQuake 1 0 5; efxHPBar 1; efxFlashHPBar 1 0 5; efxFlashUnit 1 0 8 0; ");

  StartHitMissReaction(EffectSlots::RightMain(), 0);
  EXPECT_EQ(Calls(), "efxHitQuake 1 0 3; efxHPBarResire 1; efxFlashHPBar 1 0 5; efxFlashUnit 1 0 8 0; ");

  SetHp(1, 20, 20);
  gBattleAnimSetup.rounds[0] = 0x8000;  // no swap for a drain
  // Slot 3 is the right side's second layer, yet the reactions come out on the right side as they
  // do for its main instance. With equal HP the drain ends up in the no-damage reaction, whose
  // flag is 1 here and 0 for a plain hit, and the drain stage goes to 2.
  StartHitMissReaction(gBattleAnimSlots[3], 0);
  EXPECT_EQ(Calls(), "efxNoDamage 1 1; efxNoDamageYure 1; efxDamageMojiEffect 1 0; ");
  EXPECT_EQ(gEfxFlags.efxDrainStage, 2u);

  struct Case {
    int isMiss;
    const char* calls;
  };
  for (const Case& c :
       {Case{0, "efxStatusCHG 1; "}, Case{1, "efxAvoid 1; efxDamageMojiEffect 1 1; "}, Case{2, ""}}) {
    StartStatusHitOnAnim(gBattleAnimSlots[3], c.isMiss);
    EXPECT_EQ(Calls(), c.calls) << c.isMiss;
  }
}

TEST(EfxFlagsTest, SideRecordsAndCounters) {
  gEfxFlags = {};
  GiveBackEfxLiveSubProc();
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 0u) << "never below 0";
  TakeEfxLiveSubProc();
  EXPECT_EQ(gEfxFlags.efxLiveSubProcs, 1u);
  GiveBackEfxLiveSubProc();
  // The HP bar effects count as idle when neither the active flag nor the busy flag is set, so
  // each is checked on its own.
  SetEfxActive();
  EXPECT_FALSE(AreHpBarEffectsIdle());
  ClearEfxActive();
  EXPECT_TRUE(AreHpBarEffectsIdle());
  gEfxFlags.efxHpBarBusy = 1;
  EXPECT_FALSE(AreHpBarEffectsIdle());
  gEfxFlags = {};

  ClearSideEfxStates();
  AnimInstance right = {};
  right.control = kAnimControlRight;
  EXPECT_EQ(GetActiveEfxValue(), 0);
  // The value goes into the record of the instance's side. GetActiveEfxValue finds its record
  // through the stored anim pointers, so the right value counts once record 1 has its anim.
  SetSideEfxValue(&right, kSideEfxDragon);
  gSideEfxStates[1].anim = &right;
  EXPECT_EQ(GetActiveEfxValue(), kSideEfxDragon) << "the right record's anim names the right record";
  SetSideEfxValue(nullptr, kSideEfxSpecial);
  EXPECT_EQ(GetActiveEfxValue(), kSideEfxSpecial) << "the left record's anim (none: left) comes first";
  // Both marks go into one flag word and add up. Asking for the end is not the same as the end
  // being done, which stays false here.
  RequestSideEfxEnd(&right);
  MarkSideDiedInSpecialSequence(&right);
  EXPECT_EQ(GetSideEfxFlags(&right), kSideEfxEndRequested | kSideEfxDiedInSpecial);
  EXPECT_TRUE(HasSideEfxFlag2000(&right));
  EXPECT_FALSE(HasSideEfxFlag1000(&right));
  EXPECT_FALSE(IsSideEfxEndDone(&right));
  SetSequencePaletteFlag(1);
  EXPECT_EQ(GetSequencePaletteFlag(), 1);
  // Record 1 still points at the local instance, which is gone when the test returns, so the
  // records must be cleared here.
  ClearSideEfxStates();
}

TEST(EfxFlagsTest, ClassChangeShowDoneAndEnded) {
  ProcSystemInit();
  // The halt keeps the proc alive without doing anything, so it lasts until EndClassChangeAnim
  // ends it.
  static constexpr ProcCommand kShow[] = {ProcCmdName("ekrClasschg"), ProcCmdHalt(), ProcCmdEnd()};
  EXPECT_FALSE(IsClassChangeAnimDone()) << "no show";
  gClassChangeAnimProc = ProcSpawn(kShow, 3);
  ProcUserArea<ClassChangeAnimState>(gClassChangeAnimProc)->done = 0;
  EXPECT_FALSE(IsClassChangeAnimDone());
  ProcUserArea<ClassChangeAnimState>(gClassChangeAnimProc)->done = 1;
  EXPECT_TRUE(IsClassChangeAnimDone());
  // The pointer is saved so the proc can still be checked after the end call. Once ended, the show
  // no longer counts as done, although its done field was 1.
  Proc* show = gClassChangeAnimProc;
  EndClassChangeAnim();
  EXPECT_FALSE(ProcIsLive(show));
  EXPECT_FALSE(IsClassChangeAnimDone());
}

}  // namespace efx_framework_test
