// The talk box: measuring, placement, its lines and its sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/display/palette.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "events/text/dialogue_box.h"
#include "events/text/talk_engine.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/events/talk_fixture.h"
#include "tests/harness/encoders.h"

namespace {

using talk_test::TalkTest;

// In the test font a capital is 8 pixels wide and 'i' is 4, so "ABCi" measures 28. MeasureTalkText
// gives the size of the whole text, while MeasureTalkLineWidth gives one line plus 2: for "AB",
// "ABCDE", "A" the first yields 40 x 48 and the second 8 + 2 = 10.
TEST_F(TalkTest, MeasuresWidestLineAndHeight) {
  struct Case {
    const char* name;
    std::string text;
    int width, height, lineWidth;
  };
  // Literals are split after a code because a hex escape takes in every hex digit that follows:
  // "\x01A" would be the single byte 0x1A. The resize case shows where the two measures differ:
  // the box size stops at "AB", 16 pixels, but the line width counts all ten letters, 80 + 2.
  const Case cases[] = {
      {"one line", "ABCD", 32, 16, 34},
      {"narrow glyphs", "ABCi", 28, 16, 30},
      {"newlines add 16", std::string("AB\x01") + "ABCDE\x01" + "A", 40, 48, 10},
      {"a page keeps the taller page", std::string("AB\x01") + "AB\x02\x01" + "ABC", 24, 32, 26},
      {"a key wait leaves room for the arrow: its offset and its 8 pixels", std::string("ABC\x03\x01") + "A",
       34, 16, 26},
      {"pauses add nothing", std::string("AB\x04\x05\x06\x07") + "AB", 32, 16, 34},
      {"a choice's room follows the words of its line (its options have no text here)",
       std::string("ABCDEF\x18") + "AB", 48 + 2 * kDialogueChoiceHandRoom + 16, 16,
       48 + 2 * kDialogueChoiceHandRoom + 16 + 2},
      {"escapes skip their byte", std::string("AB\x80\x21") + "AB", 32, 16, 34},
      {"a resize code ends the measure", std::string("AB\x12") + "ABCDEFGH", 16, 16, 82},
      {"an escape at the end", std::string("AB\x80"), 16, 16, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selected again for each case, so that a measure does not depend on what the one before left
    // selected.
    SelectFont(nullptr);
    SelectGlyphSet(1);
    // No measure can be -1, so an output left unwritten shows up as a mismatch.
    int width = -1;
    int height = -1;
    MeasureTalkText(c.text.c_str(), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(MeasureTalkLineWidth(c.text.c_str()), c.lineWidth);
  }
}

TEST_F(TalkTest, MeasuringStopsAtTheEndOfItsBuffer) {
  // A decoded message without its end mark, and more text right behind the
  // buffer: measuring reads no further than the buffer.
  char* decoded = gMessageTextArea.decoded;
  std::fill(decoded, decoded + kDecodedMessageBytes, 'A');
  // The buffer ends in an escape whose operand would be the first 'B' behind it. A measure that
  // took that operand and read on would add the seven other letters, 56 pixels, to the 16
  // expected.
  decoded[kDecodedMessageBytes - 1] = static_cast<char>(0x80);
  char* next = gMessageTextArea.expandSource;
  std::fill(next, next + 8, 'B');
  next[8] = 0;
  // Starts at the last three bytes, 'A', 'A' and the escape, so only the two letters count: 16
  // pixels, or 18 as a line width.
  const char* tail = decoded + kDecodedMessageBytes - 3;
  int width = 0;
  int height = 0;
  MeasureTalkText(tail, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  EXPECT_EQ(MeasureTalkLineWidth(tail), 18);
}

// A framed box is put 8 pixels right of and below the point asked for, then moved back until it
// ends by x 232 and y 136. With x 200 and a width of 64, 208 + 64 is too far, so the box goes to
// 232 - 64 = 168. The plain case takes its point as given, with neither the offset nor the limits.
TEST_F(TalkTest, PlacesTheBoxByItsMeasuredSize) {
  struct Case {
    const char* name;
    std::string text;
    int flags, x, y;
    int boxX, boxY, width, height;
  };
  const std::string eight = "ABCDEFGH";
  // Thirty letters are 240 pixels; 25 of them fill the widest line and five go to a second, hence
  // 192 x 32. The six-line case has flag 0x40, so its 96 pixels of height do not move it.
  const Case cases[] = {
      {"below and right of the point", "ABCD", 0, 40, 20, 48, 28, 32, 16},
      {"kept off the right edge", eight, 0, 200, 20, 168, 28, 64, 16},
      {"kept off the bottom", "ABCD", 0, 40, 130, 48, 120, 32, 16},
      {"both edges", eight + "\x01" + eight, 0, 220, 120, 168, 104, 64, 32},
      {"flag 0x40 leaves it where asked", eight, 0x40, 200, 130, 208, 138, 64, 16},
      {"centred from the measured size", eight + "\x01" + eight, 0x100, 0, 0, 76, 56, 64, 32},
      {"centred on a narrow text", "ABCi", 0x100, 0, 0, 96, 64, 24, 16},
      {"plain: at the point", "ABCD", 0x201, 10, 140, 10, 140, 32, 16},
      {"width rounded down to 8", "ABCi", 0, 40, 20, 48, 28, 24, 16},
      {"wider than 192: its line breaks in two", std::string(30, 'A'), 0, 0, 20, 8, 28, 192, 32},
      {"taller than 80 keeps its height",
       "A\x01"
       "A\x01"
       "A\x01"
       "A\x01"
       "A\x01"
       "A",
       0x40, 0, 0, 8, 8, 8, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    Start(c.text.c_str(), c.flags, c.x, c.y);
    Frame();
    const TalkBoxProc* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, c.boxX);
    EXPECT_EQ(box->y, c.boxY);
    // The target is compared and not the drawn size, because after one frame a framed box is still
    // growing.
    EXPECT_EQ(box->targetWidth, c.width);
    EXPECT_EQ(box->targetHeight, c.height);
    EXPECT_EQ(box->duration, (c.flags & kTalkPlain) ? 0 : 12);
  }
}

// Without the plain bit, 0x10 alone gives five lines and the other styles here give three. A plain
// talk takes its count from the high byte, at most five: 0x301 >> 8 is 3 and 0xFF01 >> 8 is 255,
// cut to 5.
TEST_F(TalkTest, LinesFollowTheStyleFlags) {
  struct Case {
    int flags;
    int created;  // text lines of the talk
    int typed;    // lines a five-line text types into
  };
  const Case cases[] = {
      {0x00, 3, 3},   {0x10, 5, 5}, {0x20, 3, 3}, {0x30, 3, 3}, {0x201, 2, 2},  // plain: flags >> 8
      {0x301, 3, 3},   // plain and centred: the centred bit counts too
      {0xFF01, 5, 5},  // plain lines beyond five do not exist
  };
  const std::string five =
      "A\x01"
      "A\x01"
      "A\x01"
      "A\x01"
      "A";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    EndTalk();
    Start(five.c_str(), c.flags);
    // The text process does not exist as soon as the talk starts, so the line counts are read only
    // once it is there.
    FramesUntil([] { return TextProc() != nullptr; });
    EXPECT_EQ(gTalk.lineCount, c.created);
    // A line's glyphs stop at its 27th column, where the box's frame tiles
    // lie in each tile row.
    for (int i = 0; i < kTalkLineCount; ++i) EXPECT_EQ(gTalk.lines[i].width, i < c.created ? 27 : 0) << i;
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(Text()->lines, c.typed);
  }
}

// One queued sprite composition in a form that can be compared and printed. The tile is relative
// to the talk's attribute base, so expected lists hold plain tile numbers.
struct TalkBoxPiece {
  int x, y, tile;
  SpritePiece shape;
  bool operator==(const TalkBoxPiece&) const = default;
};

// Lets GoogleTest print the pieces of a failed comparison as numbers instead of raw bytes. It has
// to stay in the same namespace as the type to be found.
std::ostream& operator<<(std::ostream& out, const TalkBoxPiece& p) {
  return out << "{" << p.x << ", " << p.y << ", " << p.tile << ", " << static_cast<int>(p.shape) << "}";
}

// The compositions queued on the talk's layer, oldest first, as pieces.
std::vector<TalkBoxPiece> QueuedPieces() {
  std::vector<TalkBoxPiece> pieces;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[kTalkSpriteLayer].next; node && node->list;
       node = node->next) {
    // Stays at kSpritePieceCount when the list is none of the unflipped shapes, so a flipped or
    // foreign composition equals no expected piece.
    SpritePiece shape = kSpritePieceCount;
    for (int s = 0; s < kSpritePieceCount; ++s) {
      if (node->list == SpritePieceList(static_cast<SpritePiece>(s), kFlipNone))
        shape = static_cast<SpritePiece>(s);
    }
    // Queued positions keep 9 bits of x and 8 of y: left of and above the
    // screen read back negative.
    const int x = node->x >= 256 ? node->x - 512 : node->x;
    // A stored 248 is read as -8, the top edge of a box at y 0, while 160 to 191 stay positive,
    // below the screen.
    const int y = node->y >= 192 ? node->y - 256 : node->y;
    // The layer's list runs from the newest entry to the oldest, so inserting at the front
    // restores the order of drawing. The comparisons depend on that order.
    pieces.insert(pieces.begin(), {x, y, node->tileBase - gTalk.attributeBase, shape});
  }
  return pieces;
}

TEST_F(TalkTest, DrawTalkBoxPieceLists) {
  // No talk is started here, so the base has to be set by hand. A base other than 0 also shows
  // that every piece has it added.
  gTalk.attributeBase = 0x5180;
  struct Case {
    const char* name;
    int flags, x, y, width, height;
    std::vector<TalkBoxPiece> pieces;
  };
  // Each text line's tiles start 64 after the previous line's, and a framed box draws width / 8 +
  // 1 columns: 48 pixels give seven, as pieces of 32, 16 and 8 pixels. The bottom row is placed
  // from the box's end, so at y 10 with height 20 it stands at 10 + 20 - 16 = 14 and overlaps the
  // row at 10. The second case asks for a width of 20 and gets the pieces of a 32-pixel box.
  const Case cases[] = {
      {"framed 48 x 32: seven columns",
       0,
       40,
       60,
       48,
       32,
       {
           {40, 76, 128, kPiece32x16}, {72, 76, 132, kPiece16x16}, {88, 76, 134, kPiece8x16},
           {40, 76, 64, kPiece32x16},  {72, 76, 68, kPiece16x16},  {88, 76, 70, kPiece8x16},
           {40, 60, 0, kPiece32x16},   {72, 60, 4, kPiece16x16},   {88, 60, 6, kPiece8x16},
           {40, 52, 27, kPiece16x8},   {40, 92, 59, kPiece16x8},   {56, 52, 27, kPiece16x8},
           {56, 92, 61, kPiece16x8},   {72, 52, 29, kPiece16x8},   {72, 92, 59, kPiece16x8},
           {88, 52, 27, kPiece8x8},    {88, 92, 59, kPiece8x8},    {32, 76, 95, kPiece8x16},
           {96, 76, 31, kPiece8x16},   {32, 76, 95, kPiece8x16},   {96, 76, 31, kPiece8x16},
           {32, 60, 95, kPiece8x16},   {96, 60, 31, kPiece8x16},   {32, 52, 91, kPiece8x8},
           {96, 52, 92, kPiece8x8},    {32, 92, 93, kPiece8x8},    {96, 92, 94, kPiece8x8},
       }},
      {"growing 32 x 20: a partial bottom row; sizes below the minimum clamp",
       0,
       0,
       10,
       20,
       20,
       {
           {0, 14, 128, kPiece32x16}, {32, 14, 132, kPiece8x16}, {0, 14, 64, kPiece32x16},
           {32, 14, 68, kPiece8x16},  {0, 10, 0, kPiece32x16},   {32, 10, 4, kPiece8x16},
           {0, 2, 27, kPiece16x8},    {0, 30, 59, kPiece16x8},   {16, 2, 27, kPiece16x8},
           {16, 30, 61, kPiece16x8},  {32, 2, 27, kPiece8x8},    {32, 30, 59, kPiece8x8},
           {-8, 14, 95, kPiece8x16},  {40, 14, 31, kPiece8x16},  {-8, 14, 95, kPiece8x16},
           {40, 14, 31, kPiece8x16},  {-8, 10, 95, kPiece8x16},  {40, 10, 31, kPiece8x16},
           {-8, 2, 91, kPiece8x8},    {40, 2, 92, kPiece8x8},    {-8, 30, 93, kPiece8x8},
           {40, 30, 94, kPiece8x8},
       }},
      {"alternative style: side tiles by row",
       0x10,
       0,
       0,
       32,
       48,
       {
           {0, 32, 192, kPiece32x16}, {32, 32, 196, kPiece8x16}, {0, 32, 128, kPiece32x16},
           {32, 32, 132, kPiece8x16}, {0, 16, 64, kPiece32x16},  {32, 16, 68, kPiece8x16},
           {0, 0, 0, kPiece32x16},    {32, 0, 4, kPiece8x16},    {0, -8, 27, kPiece16x8},
           {0, 48, 59, kPiece16x8},   {16, -8, 27, kPiece16x8},  {16, 48, 61, kPiece16x8},
           {32, -8, 27, kPiece8x8},   {32, 48, 59, kPiece8x8},   {-8, 32, 127, kPiece8x16},
           {40, 32, 31, kPiece8x16},  {-8, 32, 95, kPiece8x16},  {40, 32, 31, kPiece8x16},
           {-8, 16, 127, kPiece8x16}, {40, 16, 126, kPiece8x16}, {-8, 0, 95, kPiece8x16},
           {40, 0, 31, kPiece8x16},   {-8, -8, 91, kPiece8x8},   {40, -8, 92, kPiece8x8},
           {-8, 48, 93, kPiece8x8},   {40, 48, 94, kPiece8x8},
       }},
      {"plain: two lines of 32-pixel columns, nothing else",
       0x201,
       8,
       16,
       70,
       32,
       {
           {8, 16, 0, kPiece32x16},
           {40, 16, 4, kPiece32x16},
           {72, 16, 8, kPiece32x16},
           {8, 32, 64, kPiece32x16},
           {40, 32, 68, kPiece32x16},
           {72, 32, 72, kPiece32x16},
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // DrawTalkBox takes the style from this global and not from its arguments, so it must be set
    // before the call.
    gTalkFlags = static_cast<uint16_t>(c.flags);
    ResetSpriteLists();
    DrawTalkBox(c.x, c.y, c.width, c.height);
    EXPECT_EQ(QueuedPieces(), c.pieces);
  }
}

// Along the top, tile 29 replaces 27 at pieces 2 and 7, five apart; along the bottom, 61 replaces
// 59 at pieces 1, 5 and 9, four apart. The box must be this wide for both patterns to repeat.
TEST_F(TalkTest, TheWideBoxMarksItsEdgesEveryFewColumns) {
  gTalk.attributeBase = 0;
  ResetSpriteLists();
  DrawTalkBox(0, 0, 192, 16);
  std::vector<int> top;
  std::vector<int> bottom;
  for (const TalkBoxPiece& p : QueuedPieces()) {
    // The box is at y 0 and 16 high, so its edges lie at -8 and 16. Keeping just the 16x8 shape
    // leaves out the corners and the last single column.
    if (p.shape == kPiece16x8 && p.y == -8) top.push_back(p.tile);
    if (p.shape == kPiece16x8 && p.y == 16) bottom.push_back(p.tile);
  }
  // 25 columns: twelve 16-pixel pieces and one 8-pixel one.
  EXPECT_EQ(top, (std::vector<int>{27, 27, 29, 27, 27, 27, 27, 29, 27, 27, 27, 27}));
  EXPECT_EQ(bottom, (std::vector<int>{59, 61, 59, 59, 59, 61, 59, 59, 59, 61, 59, 59}));
}

// Growth eases out from 32 to 144: after n frames the width is 144 less 112 * (12 - n)^3 / 12^3
// rounded down, so n = 3 gives 144 - 47 = 97. Shrinking is linear, 28 pixels a frame.
TEST_F(TalkTest, TheBoxGrowsOverTwelveFramesAndShrinksOverFive) {
  struct Case {
    const char* name;
    int flags;
    std::vector<int> grow;    // drawn widths, frame by frame after the start
    std::vector<int> shrink;  // drawn widths after B
  };
  const Case cases[] = {
      {"framed",
       0,
       {32, 58, 80, 97, 111, 122, 130, 136, 140, 143, 144, 144, 144, 144},
       {144, 116, 88, 60, 32}},
      {"plain: full size at once", 0x101, {144, 144, 144}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    Start("ABCDEFGHIJKLMNOPQR", c.flags);  // 144 pixels, typed slowly
    // One frame runs before sampling, so the first recorded width comes from the second frame
    // after the start.
    Frame();
    std::vector<int> grow;
    for (size_t n = 0; n < c.grow.size(); ++n) {
      Frame();
      grow.push_back(Box()->drawnWidth);
    }
    EXPECT_EQ(grow, c.grow);
    if (c.flags & kTalkPlain) continue;
    Frame(kKeyB);
    std::vector<int> shrink;
    // Runs a frame before each look at the box, because the box disappears at the end of shrinking
    // and must not be read then.
    for (Frame(); Box(); Frame()) shrink.push_back(Box()->drawnWidth);
    EXPECT_EQ(shrink, c.shrink);
    EXPECT_FALSE(IsTalkLocked()) << "the lock ends with the box";
    EXPECT_EQ(TextProc(), nullptr);
  }
}

// Each possible source of graphics gets its own byte or colour, so what ends up in video memory
// and in the palette tells which source was chosen.
TEST_F(TalkTest, GraphicsAndColoursFollowTheStyle) {
  const uint32_t altImage = 0x08A93F64;
  const std::vector<uint8_t> alt = EncodeLz77(std::vector<uint8_t>(32, 0x55));
  const uint32_t altImages[] = {0x08A93F64, 0x08A93FD8, 0x08A94050, 0x08A940F8, 0x08A94168};
  for (const uint32_t at : altImages) rom_.PutBytes(at, alt);
  // The next image starts at 0x08A93FD8, so the encoded bytes must end before it or the images
  // would overwrite each other.
  ASSERT_LE(altImage + alt.size(), 0x08A93FD8u);
  const uint32_t language2 = rom_.Add(EncodeLz77(std::vector<uint8_t>(32, 0x66)));
  // The table holds five images with five language entries each, 4 bytes an entry; this replaces
  // entry 2 in every group and leaves the other languages alone.
  for (int k = 0; k < 5; ++k) rom_.Put32(talk_test::kFrameTable + 4 * (2 + 5 * k), language2);
  const uint32_t palettes[] = {0x087B14C4, 0x087B1524, 0x087B1544};
  // Colour 1 of each palette gets a different value: 0x100 for plain, 0x101 for normal and 0x102
  // for the alternative style.
  for (int i = 0; i < 3; ++i) rom_.Put16(palettes[i] + 2, static_cast<uint16_t>(0x100 + i));
  rom_.Install();

  struct Case {
    const char* name;
    int flags, language;
    uint8_t image;       // the first frame image's bytes
    uint32_t lastImage;  // where the fifth image goes
    uint16_t color;      // palette colour 1
    int textColor;       // of the lines before typing
  };
  const Case cases[] = {
      {"normal", 0, 0, 0x77, 0x1360, 0x101, 6},
      {"normal, by language", 0, 2, 0x66, 0x1360, 0x101, 6},
      {"alternative", kTalkAltStyle, 2, 0x55, 0x1380, 0x102, 6},
      {"plain", 0x201, 0, 0x77, 0x1360, 0x100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTalk();
    SetLanguage(c.language);
    uint8_t* vram = ConsoleAddress<uint8_t>(kTalkDefaultVram);
    // Cleared so that images left by the previous case cannot pass for this one's.
    std::fill(vram, vram + 0x2000, 0);
    Start("ABCD", c.flags);
    Frame();
    EXPECT_EQ(gTalk.attributeBase, 0x5180);
    // The top digit of the attribute base selects sprite palette 5, and the sprite palettes follow
    // 16 background ones, hence row 21.
    EXPECT_EQ(gPaletteBuffer[21 * 16 + 1], c.color);
    // At 32 bytes a tile, the first three offsets are tiles 27, 59 and 91, the same frame tiles
    // that the piece lists draw.
    for (const uint32_t offset : {0x360u, 0x760u, 0xB60u, c.lastImage})
      EXPECT_EQ(vram[offset], c.image) << offset;
    FramesUntil([] { return TextProc() != nullptr; });
    for (int i = 0; i < gTalk.lineCount; ++i) EXPECT_EQ(gTalk.lines[i].color, c.textColor) << i;
  }
  // The language outlives the test, so it is put back for the tests that follow.
  SetLanguage(0);
}

}  // namespace
