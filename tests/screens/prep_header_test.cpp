/*
 * Checks the preparations' header in two ways. The first test hands ready-made states to the
 * compose function and compares the list of placed sprites, with no process running. The fixture's
 * tests start the header as a child process on a small made-up ROM, run its process tree for one
 * frame and read back what reached the sprite lists. The chapter in play state and its number byte
 * must be set before the header starts, and the sprite lists emptied before the frame that is
 * examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "screens/prep_menu_list.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Holds just the fields to compare, in plain types, so a whole composed list can be written as a
// literal. The title test reuses it with shape and glyph left at 0 on both sides.
struct PrepHeaderPlace {
  uint8_t shape, glyph;
  int x, y;
};

// Copies only the first count entries, since the rest of the buffer is filler. The order is kept,
// so a comparison of vectors also pins the order in which the sprites are composed.
std::vector<PrepHeaderPlace> PrepHeaderCompose(const PrepHeaderState& state, bool linkArena, int deployed) {
  PrepHeaderSprite out[kPrepHeaderSpriteMax] = {};
  const int count = ComposePrepHeaderSprites(state, linkArena, deployed, out);
  std::vector<PrepHeaderPlace> places;
  for (int i = 0; i < count; ++i) places.push_back({out[i].shape, out[i].glyph, out[i].x, out[i].y});
  return places;
}

// Needed by the vector comparison in EXPECT_EQ and by std::find, which look for it in this
// namespace.
bool operator==(const PrepHeaderPlace& a, const PrepHeaderPlace& b) {
  return a.shape == b.shape && a.glyph == b.glyph && a.x == b.x && a.y == b.y;
}

TEST(PrepHeaderSpritesTest, PlacesFollowTheModeTheChapterAndTheBlink) {
  // The title's pieces inside the top frame (x 136-231, its edge tiles at 128
  // and 232).
  const PrepHeaderPlace title0{kPrepHeaderTitle, 0, 136, 24}, title1{kPrepHeaderTitle, 1, 168, 24},
      title2{kPrepHeaderTitle, 2, 200, 24};
  const PrepHeaderPlace start{kPrepHeaderStartLegend, 0, 20, 140},
      cancel{kPrepHeaderCancelLegend, 0, 100, 140};
  struct Case {
    const char* name;
    PrepHeaderState state;
    bool linkArena;
    int deployed;
    std::vector<PrepHeaderPlace> places;
  };
  // The number in a state is twice the chapter's: 14 gives a blank tens place and the digit 7. The
  // last value is the blink counter: 3 is binary 011, with bit 2 clear, and 4 is 100, with it set.
  // The link arena drops the label, number and title, moves the final sprite up from y 40 to 32,
  // and shows the Start legend once somebody is deployed.
  const Case cases[] = {
      {"link arena, nobody deployed", {nullptr, 1, 14, 1, 1, 0}, true, 0, {{kPrepHeaderFinal, 0, 116, 32}}},
      {"link arena, a team", {nullptr, 1, 14, 1, 1, 0}, true, 2, {start, {kPrepHeaderFinal, 0, 116, 32}}},
      {"chapter 7, steady legends",
       {nullptr, 1, 14, 1, 1, 0},
       false,
       0,
       {{kPrepHeaderLabel, 1, 160, 8},
        {kPrepHeaderDigit, kPrepHeaderBlankDigit, 208, 8},
        {kPrepHeaderDigit, 7, 216, 8},
        title0,
        title1,
        title2,
        start,
        cancel,
        {kPrepHeaderFinal, 0, 116, 40}}},
      {"blinking, counter bit 2 clear",
       {nullptr, 0, 14, 0, 0, 3},
       false,
       0,
       {title0, title1, title2, {kPrepHeaderFinal, 0, 116, 40}}},
      {"blinking, counter bit 2 set",
       {nullptr, 0, 14, 0, 1, 4},
       false,
       0,
       {title0, title1, title2, start, cancel, {kPrepHeaderFinal, 0, 116, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrepHeaderCompose(c.state, c.linkArena, c.deployed), c.places);
  }
}

class PrepHeaderProcessTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    const uint16_t metatile[1] = {0};
    // Chapters 12, 20, 23 and 38, which the tests select, must all lie in this range.
    for (int chapter = 0; chapter <= 40; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    PutTestFont(rom.Builder());
    rom.SetText(kTitleText, "Abcd");
    // Chapter 12's title, among the chapter texts of the ROM.
    rom.Builder().Put16(kRomChapterTextFields + kRomChapterRecordSize * 12, kTitleText);
    // The ROM's contents are complete before it is installed and the chapter table loaded. The
    // tests change gChapterTable itself only after this.
    rom.Install();
    LoadChapterTable();
    ProcSystemInit();
  }
  static constexpr int kTitleText = 900;
  RulesRom rom;
};

// The three title pieces show the sprite-font line the chapter's title was
// drawn into: "Abcd", 32 pixels centred in 96, fills columns 4 to 7.
TEST_F(PrepHeaderProcessTest, TheTitlePiecesShowTheChapterTitleLine) {
  gPlayState.chapter = 12;
  DrawPrepChapterTitle(0x5800, 11);
  for (int column = 0; column < 12; ++column) {
    // A tile is 32 bytes at 4 bits a pixel, so its first 32-bit word is its top line of eight
    // pixels; only that line is looked at.
    const uint32_t* tile = ConsoleAddress<const uint32_t>(kObjVramBase + 0x5800 + 32 * column);
    EXPECT_EQ(tile[0] != 0, column >= 4 && column < 8) << "column " << column;
  }
  Proc* parent = ProcSpawn(nullptr, 3);
  StartPrepHeaderSprites(parent);
  ResetSpriteLists();
  ProcRunTree(gProcTreeRoots[3]);
  std::vector<PrepHeaderPlace> pieces;
  // The tile word is packed into y so that one comparison covers both. Offset 0x5800 / 32 is tile
  // 0x2C0, and palette 11 in the top four bits makes 0xB2C0; each 32-pixel piece then starts four
  // tiles further on.
  for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next)
    pieces.push_back({0, 0, node->x, node->y + 1000 * node->tileBase});
  const std::vector<PrepHeaderPlace> expected = {
      {0, 0, 136, 24 + 1000 * 0xB2C0}, {0, 0, 168, 24 + 1000 * 0xB2C4}, {0, 0, 200, 24 + 1000 * 0xB2C8}};
  for (const PrepHeaderPlace& piece : expected)
    EXPECT_NE(std::find(pieces.begin(), pieces.end(), piece), pieces.end()) << "a piece at x " << piece.x;
  EndPrepHeaderSprites();
}

TEST_F(PrepHeaderProcessTest, StartTakesTheChapterBlinkClearsAFlagAndEndStopsIt) {
  // Set before the start, which copies it into the state as it stands, still doubled.
  gChapterTable[38].chapterNumber = 31;
  gPlayState.chapter = 38;
  Proc* parent = ProcSpawn(nullptr, 3);
  StartPrepHeaderSprites(parent);
  const PrepHeaderState* s = GetPrepHeaderState();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, 2) << "chapters 36-45";
  EXPECT_EQ(s->number, 31);
  EXPECT_EQ(s->startSteady, 1);
  EXPECT_EQ(s->cancelSteady, 1);

  BlinkPrepCancelLegend();
  EXPECT_EQ(s->startSteady, 1);
  EXPECT_EQ(s->cancelSteady, 0);
  BlinkPrepStartLegend();
  EXPECT_EQ(s->startSteady, 0);

  StartPrepHeaderSprites(parent);  // a second start replaces the first
  // The state is fetched anew here because s belongs to the header that was just replaced.
  EXPECT_NE(GetPrepHeaderState(), nullptr);
  EXPECT_EQ(GetPrepHeaderState()->startSteady, 1);
  // Kept before the header ends, as the state that names it can't be reached afterwards.
  Proc* anim = GetPrepHeaderState()->anim;
  ASSERT_NE(anim, nullptr) << "the animated sprite runs";
  EndPrepHeaderSprites();
  EXPECT_FALSE(ProcIsLive(anim)) << "it ends with the header";
  EXPECT_EQ(GetPrepHeaderState(), nullptr);
  EndPrepHeaderSprites();  // none running: nothing happens
}

// The header's pictures, each at its place from its sheet: the label, the
// digits and the half-chapter mark and the 128-pixel rule from the label
// sheet (sprite tile 896, palette 6), the Start and B legends from the
// shared legend sheet (tile 768, palette 4). A blank tens place draws
// nothing.
TEST_F(PrepHeaderProcessTest, TheLabelNumberLegendsAndRuleComeFromTheirSheets) {
  // The last field is the first word of the sprite's list, its piece count: the 128-pixel rule is
  // 4 pieces.
  struct Piece {
    int x, y, tileBase, pieces;
    bool operator==(const Piece&) const = default;
  };
  struct Case {
    const char* name;
    int chapter;
    int number;  // its chapter number byte
    std::vector<Piece> expected;
  };
  const Piece start{20, 140, 0x4000 | (768 + 16), 1}, cancel{100, 140, 0x4000 | (768 + 24), 1},
      rule{116, 40, 0x6000 | (896 + 80), 4};
  // 25 is 2 x 12 + 1, so the half mark shows and the label and digits stand 4 pixels further left
  // than for 14, which is 2 x 7. Digit d is tile 896 + 64 + d, and the half mark at 896 + 74
  // follows the 9.
  const Case cases[] = {
      {"chapter 12 and a half",
       20,
       25,
       {{156, 8, 0x6000 | 896, 2},
        {220, 8, 0x6000 | (896 + 74), 1},
        {204, 8, 0x6000 | (896 + 64 + 1), 1},
        {212, 8, 0x6000 | (896 + 64 + 2), 1},
        start,
        cancel,
        rule}},
      {"chapter 7",
       23,
       14,
       {{160, 8, 0x6000 | 896, 2}, {216, 8, 0x6000 | (896 + 64 + 7), 1}, start, cancel, rule}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gChapterTable[c.chapter].chapterNumber = static_cast<uint8_t>(c.number);
    gPlayState.chapter = static_cast<uint8_t>(c.chapter);
    Proc* parent = ProcSpawn(nullptr, 3);
    StartPrepHeaderSprites(parent);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    std::vector<Piece> shown;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next)
      shown.push_back({node->x, node->y, node->tileBase, node->list[0]});
    // Each expected piece is searched for, not the whole list compared, because the layer also
    // holds others such as the title's.
    for (const Piece& piece : c.expected)
      EXPECT_NE(std::find(shown.begin(), shown.end(), piece), shown.end())
          << "x " << piece.x << ", y " << piece.y;
    // The search above can't notice an extra picture, so the pieces on the label's line, y 8, are
    // counted too: 4 for chapter 12 and a half, 2 for chapter 7.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const Piece& p) { return p.y == 8; }),
              std::count_if(c.expected.begin(), c.expected.end(), [](const Piece& p) { return p.y == 8; }))
        << "no picture for a blank tens place";
    // Both go before the next case, so that tree 3 then runs only that case's header.
    EndPrepHeaderSprites();
    ProcTerminate(parent);
  }
}

}  // namespace
