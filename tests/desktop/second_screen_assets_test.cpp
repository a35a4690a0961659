// Map tiles drawn into the second screen's map picture, and the game's texts
// turned into plain ASCII.
#include "desktop/second_screen_assets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop/second_screen_snapshot.h"
#include "engine/text/messages.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "tests/harness/rules_fixture.h"

namespace {

// The decoder is passed as a bare function pointer and can carry no state of its own, so a test
// hands it the text through this global and reads the number of calls back from gDecodeCount. Only
// the pointer is kept here; the string has to stay alive until the decoder has copied it.
const char* gDecodedText = "";
int gDecodeCount = 0;

// Ignores the id, so every id decodes to the same text and the call count alone tells a cached
// answer from a fresh one. The copy has no bound: a test text has to fit the buffer that the
// caller hands in.
char* CountingDecoder(int, char* buffer) {
  ++gDecodeCount;
  std::strcpy(buffer, gDecodedText);
  return buffer;
}

class SecondScreenTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOverlayTextDecoder(CountingDecoder);
    // The counter is a global that outlives each test, so it starts again here.
    gDecodeCount = 0;
  }
  void TearDown() override { SetOverlayTextDecoder(nullptr); }

  static std::string Text(const char* decoded, int length, int id = 7) {
    gDecodedText = decoded;
    // Most calls use the same id 7. With the cache left full, the second table row would get the
    // first row's text back.
    ClearOverlayTextCache();
    char buffer[64];
    // The filler makes a missing terminator visible: the returned string would run on into Zs
    // instead of ending on a zero byte that happened to be there.
    std::memset(buffer, 'Z', sizeof buffer);
    TransliterateGameText(buffer, length, id);
    return buffer;
  }
};

TEST_F(SecondScreenTextTest, TransliteratesToPlainAscii) {
  struct Case {
    const char* name;
    const char* decoded;
    int length;
    const char* expected;
  };
  // The length counts the closing NUL, so 16 leaves room for 15 characters: A to O of the 20.
  // Trimming comes after the cut: the first 15 characters of "ABCDEFGHIJKLMN OPQRS" end in a
  // space, which leaves 14. Some literals are split because a hex escape takes in every hex digit
  // after it; "\xD73" would be read as one code.
  const Case cases[] = {
      {"accented e", "Caf\xE9", 16, "Cafe"},
      {"multiplication sign",
       "2\xD7"
       "3",
       16, "2x3"},
      {"division sign",
       "1\xF7"
       "2",
       16, "1/2"},
      {"a leading newline", "\x01Name", 16, "Name"},
      {"two control codes in a row", "Sir\x01\x02Knight", 16, "Sir Knight"},
      {"a control code after a space", "Sir \x01Knight", 16, "Sir Knight"},
      {"trailing spaces", "Axe   \x01", 16, "Axe"},
      {"codes 0x7F..0xBF dropped",
       "A\x7F\x80\xBF"
       "B",
       16, "AB"},
      {"20 characters into 16", "ABCDEFGHIJKLMNOPQRST", 16, "ABCDEFGHIJKLMNO"},
      {"a cut that ends in a space", "ABCDEFGHIJKLMN OPQRS", 16, "ABCDEFGHIJKLMN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(c.decoded, c.length), c.expected);
  }
}

TEST_F(SecondScreenTextTest, IdsOfZeroOrBelowGiveAnEmptyTextWithoutDecoding) {
  for (int id : {0, -3}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Text("Name", 16, id), "");
  }
  // An empty result alone could also come from decoding and throwing the text away; the count
  // rules that out.
  EXPECT_EQ(gDecodeCount, 0);
}

TEST_F(SecondScreenTextTest, TheCacheDecodesEachIdOnceAndKeepsTheFirstCut) {
  gDecodedText = "Longer chapter title";
  ClearOverlayTextCache();
  char buffer[32];
  // Length 8 keeps 7 characters, "Longer " with its space, and the trailing space is then trimmed.
  TransliterateGameText(buffer, 8, 300);
  EXPECT_STREQ(buffer, "Longer");
  TransliterateGameText(buffer, 32, 300);
  EXPECT_STREQ(buffer, "Longer") << "the first length asked for stays the cut";
  EXPECT_EQ(gDecodeCount, 1);
  // An id that shares the cache entry replaces it.
  TransliterateGameText(buffer, 32, 300 + 256);
  // 300 and 556 lie 256 apart and land in the same entry, so asking for 556 is a miss although 300
  // was cached a moment ago.
  EXPECT_EQ(gDecodeCount, 2);
  TransliterateGameText(buffer, 32, 300);
  // Going back to 300 is a miss again, this time with length 32, so the entry now holds the whole
  // title for the shorter request below.
  EXPECT_EQ(gDecodeCount, 3);
  // A shorter buffer than the cached text still ends in a NUL.
  TransliterateGameText(buffer, 4, 300);
  EXPECT_STREQ(buffer, "Lon");
}

class SecondScreenTileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetOverlaySnapshot();
    // A map cell is 16 pixels wide, so two cells give the picture the stride of 32 that Pixel()
    // counts on.
    gBattleMapGrids.width = 2;
  }

  // Pixel (x, y) of the map picture, whose stride is 32 for a 2-cell map.
  static uint32_t Pixel(int x, int y) { return OverlayMapPixels()[y * 32 + x]; }

  // Tile `tile`'s pixel (x, y) set to colour index `index`.
  static void SetTilePixel(int tile, int x, int y, int index) {
    // A tile takes 32 bytes, 4 to a row, with two pixels in a byte and the left one in the low
    // half. Tile 5's pixel (1, 2) is the high half of byte 160 + 8 + 0 = 168. The accessor returns
    // a const pointer, hence the cast to write test data.
    auto* bytes = const_cast<uint8_t*>(OverlayTileGraphics()) + 32 * tile + 4 * y + x / 2;
    *bytes = static_cast<uint8_t>(x % 2 ? (*bytes & 0x0F) | (index << 4) : (*bytes & 0xF0) | index);
  }
  static void SetColour(int palette, int index, uint16_t colour) {
    // The colour table begins at palette 6, so palette 7's index 3 is entry 16 + 3 = 19.
    const_cast<uint16_t*>(OverlayMapColours())[16 * (palette - 6) + index] = colour;
  }
};

TEST_F(SecondScreenTileTest, EntriesBelowPalette6AreBlackAndPalette6DrawsTile0) {
  SetColour(6, 0, 0x001F);
  // The top four bits of an entry are its palette. 0x5FFF has palette 5 with both flip bits and
  // every tile bit set, so black here comes from the palette alone.
  DrawOverlayMapTile(0, 0, 0x5FFF);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
  DrawOverlayMapTile(8, 0, 0x6000);
  EXPECT_EQ(Pixel(8, 0), 0xFF0000FFu) << "index 0 is opaque on map tiles";
  EXPECT_EQ(Pixel(15, 7), 0xFF0000FFu);
}

TEST_F(SecondScreenTileTest, FlipsMirrorTheTile) {
  SetColour(7, 3, 0x7C00);  // blue
  // One marked pixel away from both centre lines lands in a different place for each flip: x
  // becomes 7 - 1 = 6 and y becomes 7 - 2 = 5.
  SetTilePixel(5, 1, 2, 3);
  struct Case {
    const char* name;
    uint16_t flips;
    int x, y;
  };
  const Case cases[] = {
      {"none", 0, 1, 2},
      {"horizontal", 0x400, 6, 2},
      {"vertical", 0x800, 1, 5},
      {"both", 0xC00, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case draws over the same 8 x 8 block, so the blue pixel of the case before has to be
    // overwritten too; the loop checks all 64 pixels for that reason.
    DrawOverlayMapTile(8, 8, static_cast<uint16_t>(0x7000 | c.flips | 5));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(8 + x, 8 + y) == 0xFFFF0000u, x == c.x && y == c.y) << x << "," << y;
  }
}

// A 5-bit channel v becomes (v << 3) | (v >> 2). That takes 31 to 248 + 7 = 255, so full white
// stays full white, where a plain shift would stop at 248.
TEST(SecondScreenColourTest, ChannelsWidenByRepeatingTheirTopBits) {
  EXPECT_EQ(OverlayColour(0x0000), 0xFF000000u);
  EXPECT_EQ(OverlayColour(0x7FFF), 0xFFFFFFFFu);
  EXPECT_EQ(OverlayColour(0x0010), 0xFF000084u);  // red 16: 0x80 | 0x04
  EXPECT_EQ(OverlayColour(0x0200), 0xFF008400u);  // green 16
}

}  // namespace

namespace {

class SecondScreenSpriteTest : public RulesTest {
 protected:
  static constexpr uint32_t kPalettes = 0x087B13E4;

  void SetUp() override {
    RulesTest::SetUp();
    // Textures are cached by id, variant and frame across tests, so one decoded from an earlier
    // test's graphics could otherwise answer for this one.
    ClearUnitSpriteTextures();
    // ROM palettes 0, 1, 2: colour 1 of palette p is red 10 + p (5-bit).
    for (int p = 0; p < 3; ++p) {
      for (int i = 0; i < 16; ++i) rom_.Builder().Put16(kPalettes + 32 * p + 2 * i, 0);
      rom_.Builder().Put16(kPalettes + 32 * p + 2, static_cast<uint16_t>(p + 10));
    }
    rom_.Builder().Put16(kPalettes + 4, 0x7C00);  // palette 0 colour 2: blue
    // A 16 x 16 sprite: three frames of four tiles; frame f's first pixel
    // takes colour index f + 1, everything else index 0.
    std::vector<uint8_t> frames(3 * 4 * 32, 0);
    // The value goes into the low half of the frame's first byte, which is the leftmost pixel; the
    // high half, the second pixel, stays index 0.
    for (int f = 0; f < 3; ++f) frames[static_cast<size_t>(f * 4 * 32)] = static_cast<uint8_t>(f + 1);
    const uint32_t small = rom_.AddCompressed(frames);
    const uint32_t large = rom_.AddCompressed(std::vector<uint8_t>(3 * 16 * 32, 0x11));
    rom_.Install();
    std::memset(gMapSpriteTable, 0, sizeof gMapSpriteTable);
    gMapSpriteTableFound = 1;
    // The rows are indexed by sprite id and the middle number is the size kind: 0 is 16 x 16 and 2
    // is 32 x 32. Row 3 has real graphics but a kind that is refused, and row 4 a usable kind but
    // no graphics, so each fails for one reason only.
    gMapSpriteTable[1] = {0, 0, ConsoleAddress<const void>(small)};
    gMapSpriteTable[2] = {0, 2, ConsoleAddress<const void>(large)};
    gMapSpriteTable[3] = {0, 3, ConsoleAddress<const void>(small)};
    gMapSpriteTable[4] = {0, 1, nullptr};
  }
  void TearDown() override {
    std::memset(gMapSpriteTable, 0, sizeof gMapSpriteTable);
    gMapSpriteTableFound = 0;
    ClearUnitSpriteTextures();
    RulesTest::TearDown();
  }
};

TEST_F(SecondScreenSpriteTest, InvalidRequestsGiveNull) {
  struct Case {
    const char* name;
    int id, variant, frame;
  };
  const Case cases[] = {
      {"frame 3", 1, 0, 3},
      {"variant 5", 1, 5, 0},
      {"id 0", 0, 0, 0},
      {"id 128", 128, 0, 0},
      {"id past the table", 107, 0, 0},
      {"size kind 3", 3, 0, 0},
      {"no graphics address", 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = -1, h = -1;
    EXPECT_EQ(BuildUnitSpriteTexture(c.id, c.variant, c.frame, &w, &h), nullptr);
  }
}

TEST_F(SecondScreenSpriteTest, FramesStackAndIndexZeroIsTransparent) {
  int w = 0, h = 0;
  const uint32_t* frame0 = BuildUnitSpriteTexture(1, 0, 0, &w, &h);
  ASSERT_NE(frame0, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(frame0[0], OverlayColour(10));
  // Index 0 gives a fully clear pixel on sprites, unlike map tiles, where it is drawn opaque.
  EXPECT_EQ(frame0[1], 0u);
  const uint32_t* frame1 = BuildUnitSpriteTexture(1, 0, 1, &w, &h);
  // The three frames of a sprite lie one after another in a single texture, so frame 1 starts 16 x
  // 16 pixels after frame 0.
  EXPECT_EQ(frame1, frame0 + 16 * 16);
  EXPECT_EQ(frame1[0], OverlayColour(0x7C00));
  const uint32_t* large = BuildUnitSpriteTexture(2, 0, 0, &w, &h);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
}

TEST_F(SecondScreenSpriteTest, VariantsAreCachedApartAndVariant4IsGrey) {
  struct Case {
    int variant;
    uint16_t colour;  // colour index 1 of frame 0
  };
  // Variants 0..3 use ROM palettes 0, 2, 1, 1; variant 4 palette 0 in grey:
  // red 10 gives (5 x 10) >> 4 = 3 on every channel.
  const Case cases[] = {{0, 10}, {1, 12}, {2, 11}, {3, 11}, {4, 3 | 3 << 5 | 3 << 10}};
  std::vector<const uint32_t*> textures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    int w = 0, h = 0;
    const uint32_t* texture = BuildUnitSpriteTexture(1, c.variant, 0, &w, &h);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture[0], OverlayColour(c.colour));
    // Variants 2 and 3 have equal colours and still must not share a texture, because the variant
    // is part of what a texture is looked up by.
    for (const uint32_t* other : textures) EXPECT_NE(texture, other);
    textures.push_back(texture);
    EXPECT_EQ(BuildUnitSpriteTexture(1, c.variant, 0, &w, &h), texture) << "served from the cache";
  }
}

TEST_F(SecondScreenSpriteTest, AFullPoolStartsOverFromItsBeginning) {
  // Filling the pool takes 171 different id and variant pairs, so the large sprite is repeated
  // under the ids from 5 on.
  for (int id = 5; id < kMapSpriteTableCount; ++id) gMapSpriteTable[id] = gMapSpriteTable[2];
  // 32 x 32 textures take 3,072 pixels: 170 fit in the pool of 0x80000.
  int w = 0, h = 0;
  std::vector<const uint32_t*> textures;
  for (int n = 0; n < 171; ++n) {
    // n / 5 and n % 5 give each n its own pair: n = 170 is id 39, variant 0. A repeated pair would
    // come from the cache and take no room.
    const uint32_t* texture = BuildUnitSpriteTexture(5 + n / 5, n % 5, 0, &w, &h);
    ASSERT_NE(texture, nullptr);
    textures.push_back(texture);
  }
  // 170 x 3,072 is 522,240 of 524,288 pixels; the 2,048 left over cannot hold another texture.
  for (int n = 1; n < 170; ++n) ASSERT_EQ(textures[n], textures[n - 1] + 3 * 32 * 32);
  EXPECT_EQ(textures[170], textures[0]) << "the 171st starts the pool over";
  // Every earlier slot was cleared: the first texture is decoded afresh after it.
  EXPECT_EQ(BuildUnitSpriteTexture(5, 0, 0, &w, &h), textures[170] + 3 * 32 * 32);
  EXPECT_EQ(BuildUnitSpriteTexture(5 + 170 / 5, 170 % 5, 0, &w, &h), textures[170]);
}

}  // namespace
