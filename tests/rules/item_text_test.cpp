/*
 * Checks how item entries are drawn and which texts describe an item. The drawing test builds a
 * tiny font and two items in the ROM image, draws into a text line and a local tile map, then
 * compares the map as text and the font's video memory as a fingerprint, which together cover
 * placement and pixels. The other tests install sheets and messages and compare article, rank,
 * range and weapon type texts. Glyph, icon and tile state carries over between draws, so it is
 * reset before a case to make the tile numbers predictable.
 */
#include "rules/item_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/numbers.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "rules/items.h"
#include "tests/harness/rules_fixture.h"

namespace {

constexpr uint32_t kMainGlyphs = 0x08798340;
constexpr uint32_t kSpecialTables = 0x08793DDC;
constexpr uint32_t kFontVram = 0x06001000;
// The same span is cleared before a case and fingerprinted after it; printing more than was
// cleared could pick up marks of an earlier case.
constexpr int kFontVramBytes = 64 * 64;

constexpr int kItemTextSword = 5;  // weapon, 30 uses, icon 7, name "AB"
constexpr int kRing = 6;           // unbreakable, icon 9, name "BA"
constexpr int kSwordName = 40;
constexpr int kRingName = 41;

class ItemTextTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
  }

  // Builds a 72-byte record with the width in byte 5 and the rows from byte 8, 4 bytes each. Only
  // row 0 is filled. The table holds 4-byte record addresses, so 'B', code 66, is entered 264
  // bytes in.
  void PutGlyph(uint32_t table, int code, uint8_t width, uint32_t row0) {
    std::vector<uint8_t> record(72, 0);
    record[5] = width;
    std::memcpy(record.data() + 8, &row0, 4);
    rom_.Builder().Put32(table + 4 * code, rom_.Builder().Add(record));
  }

  // Glyphs 'A' (row 0 solid) and 'B' (row 0 pixels 0-1); special glyph i has
  // row 0 = i, so every digit and the slash leave a distinct mark.
  void InstallFont() {
    PutGlyph(kMainGlyphs, 'A', 9, 0xFFFFFFFF);
    PutGlyph(kMainGlyphs, 'B', 6, 0x0000000F);
    const uint32_t table = rom_.Builder().Allocate(4 * kSpecialGlyphTableEntries);
    // At two bits a pixel, 3u << 14 fills pixel 7, so glyph 0, whose index alone would be a blank
    // row, leaves a mark too.
    for (int i = 0; i < kSpecialGlyphTableEntries; ++i)
      PutGlyph(table, i, 8, static_cast<uint32_t>(i) | 3u << 14);
    for (int language = 0; language < kTextLanguageCount; ++language) {
      rom_.Builder().Put32(kSpecialTables + 4 * language, table);
    }
  }

  void InstallItems() {
    ItemSheet sword = Item(kItemTextSword, kItemWeapon, 0, 30, 1);
    sword.nameTextId = kSwordName;
    sword.iconId = 7;
    rom_.PutItem(kItemTextSword, sword);
    ItemSheet ring = Item(kRing, kItemUnbreakable, 9, 0, 1);
    ring.nameTextId = kRingName;
    ring.iconId = 9;
    rom_.PutItem(kRing, ring);
    rom_.SetText(kSwordName, "AB");
    rom_.SetText(kRingName, "BA");
  }
};

// A fingerprint of the drawn font columns: (xor << 16) | sum of halfwords.
uint32_t FontVramPrint() { return SumAndXorHalfwords(ConsoleAddress<const void>(kFontVram), kFontVramBytes); }

// Lists the nonzero entries as index:hex, so a stray entry shows up as well as a missing one. Rows
// are 32 entries wide, which makes index 33 the second row, column 1.
std::string MapText(const uint16_t* map) {
  std::string text;
  for (int i = 0; i < 64; ++i) {
    if (map[i] == 0) continue;
    char entry[24];
    std::snprintf(entry, sizeof entry, "%d:%X ", i, map[i]);
    text += entry;
  }
  // Drops the trailing space; pop_back on the empty string of an untouched map would be undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

TEST_F(ItemTextTest, ItemLinesDrawIconNameAndUses) {
  InstallFont();
  InstallItems();
  rom_.Install();
  struct Case {
    const char* name;
    void (*draw)(TextLine* line, uint16_t* map);
    const char* map;
    uint32_t vram;
  };
  // The name line's 4 columns take tiles 0x80 to 0x87, so number glyphs start at 0x88. A glyph
  // gets a tile pair when first drawn and repeats share it: 12/30 draws 2, 1, the slash, 0 and 3
  // as 0x88, 0x8A, 0x8C, 0x8E and 0x90, while 30/30 needs three pairs. The expected maps therefore
  // depend on drawing order.
  const Case cases[] = {
      {"usable, worn",
       [](TextLine* line, uint16_t* map) { PrintItemEntry(line, kItemTextSword | 12 << 8, true, map); },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 10:8A 11:88 32:42FE 33:42FF 34:81 35:83 36:85 37:87 42:8B 43:89",
       0x000FECDB},
      {"not usable, unbreakable",
       [](TextLine* line, uint16_t* map) { PrintItemEntry(line, kRing, false, map); },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 10:88 11:88 32:42FE 33:42FF 34:81 35:83 36:85 37:87 42:89 43:89",
       0x6426FE3E},
      {"with maximum uses",
       [](TextLine* line, uint16_t* map) {
         DrawItemEntryWithUses(line, kItemTextSword | 12 << 8, true, map);
       },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 9:8A 10:88 11:8C 12:90 13:8E 32:42FE 33:42FF 34:81 35:83 36:85 "
       "37:87 41:8B 42:89 43:8D 44:91 45:8F",
       0x31143DF6},
      {"with maximum uses, not usable",
       [](TextLine* line, uint16_t* map) { DrawItemEntryWithUses(line, kRing, false, map); },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 9:88 10:88 11:8A 12:88 13:88 32:42FE 33:42FF 34:81 35:83 36:85 "
       "37:87 41:89 42:89 43:8B 44:89 45:89",
       0x00636283},
      {"short, line colour 3",
       [](TextLine* line, uint16_t* map) {
         // Colour and cursor are set before the draw to give the line some state of its own. The
         // map holds tile numbers and not pixels, so a change of colour shows only in the
         // fingerprint.
         SetTextColor(line, 3);
         SetTextCursorX(line, 20);
         DrawItemEntryShort(line, kItemTextSword | 9 << 8, map);
       },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 11:88 32:42FE 33:42FF 34:81 35:83 36:85 37:87 43:89", 0xC0BAF3EA},
      {"for the status screen, colour 1",
       [](TextLine* line, uint16_t* map) { DrawItemEntryForStatus(line, kItemTextSword | 30 << 8, 1, map); },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 10:8C 11:8A 12:88 13:8C 14:8A 32:42FE 33:42FF 34:81 35:83 36:85 "
       "37:87 42:8D 43:8B 44:89 45:8D 46:8B",
       0x6443BDE3},
      {"for the status screen, colour 0",
       [](TextLine* line, uint16_t* map) { DrawItemEntryForStatus(line, kRing, 0, map); },
       "0:42FC 1:42FD 2:80 3:82 4:84 5:86 10:8A 11:8A 12:88 13:8A 14:8A 32:42FE 33:42FF 34:81 35:83 36:85 "
       "37:87 42:8B 43:8B 44:89 45:8B 46:8B",
       0xA6519581},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(ConsoleAddress<void>(kFontVram), 0, kFontVramBytes);
    InitDefaultFont();
    // Must come before InitTextLine, which gives the line its columns; otherwise a later case
    // would start further on and miss the tile numbers in the table.
    ResetFontTiles();
    ResetIconSlots();
    ClearVramTransferQueue();
    TextLine line;
    InitTextLine(&line, 4);
    uint16_t map[64] = {};
    c.draw(&line, map);
    EXPECT_EQ(MapText(map), c.map);
    EXPECT_EQ(FontVramPrint(), c.vram);
    // The icon always sits at the map position.
    EXPECT_EQ(map[0], 0x4000 + 764);
    EXPECT_EQ(map[33], 0x4000 + 767);
    // The name line starts two tiles to its right.
    EXPECT_EQ(map[2], 128 + 2 * line.firstColumn);
    EXPECT_EQ(map[34], 128 + 2 * line.firstColumn + 1);
  }
}

// Capital 1 gives an upper-case article, 0 and 2 a lower-case one, and a name starting with a
// vowel takes "an". Kinds 144, 161 and 186 sit right beside kinds without an article, so an exempt
// range that reaches too far fails.
TEST_F(ItemTextTest, LanguageZeroArticles) {
  struct Case {
    int kind;
    int capital;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, "a Lance"},      {1, 1, "A Lance"},  {2, 0, "an Elixir"},    {2, 1, "An Elixir"},
      {60, 0, "Gold"},        {62, 1, "Gold"},    {73, 0, "Gold"},        {74, 0, "Gold"},
      {119, 0, "Gold"},       {120, 0, "Gold"},   {133, 0, "Gold"},       {135, 0, "Gold"},
      {137, 0, "Gold"},       {140, 0, "Gold"},   {142, 0, "Gold"},       {143, 0, "Gold"},
      {145, 0, "Gold"},       {146, 0, "Gold"},   {147, 0, "Gold"},       {148, 0, "Gold"},
      {154, 0, "Gold"},       {155, 0, "Gold"},   {156, 0, "Gold"},       {157, 0, "Gold"},
      {158, 0, "Gold"},       {159, 0, "Gold"},   {160, 1, "Gold"},       {182, 0, "Gold"},
      {184, 0, "Gold"},       {185, 0, "Gold"},   {183, 1, "Some Herbs"}, {183, 0, "some Herbs"},
      {183, 2, "some Herbs"}, {144, 0, "an Orb"}, {161, 1, "A Lance"},    {186, 0, "an Orb"},
  };
  for (const Case& c : cases) {
    ItemSheet sheet{};
    // Kinds not singled out here are named Gold, so an article that slips in shows up as a wrong
    // text.
    sheet.nameTextId = c.kind == 1 || c.kind == 161     ? 10
                       : c.kind == 2                    ? 11
                       : c.kind == 183                  ? 12
                       : c.kind == 144 || c.kind == 186 ? 14
                                                        : 13;
    rom_.PutItem(c.kind, sheet);
  }
  rom_.SetText(10, "Lance");
  rom_.SetText(11, "Elixir");
  rom_.SetText(12, "Herbs");
  rom_.SetText(13, "Gold");
  rom_.SetText(14, "Orb");
  rom_.SetText(10 + kMessagesPerLanguage, "Lanze");
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", capital " << c.capital);
    EXPECT_STREQ(ItemNameWithArticle(c.kind, c.capital), c.text);
  }
  // Set after the loop, whose table expects language 0. In language 1 the bare name comes back,
  // even with capital 1.
  SetLanguage(1);
  EXPECT_STREQ(ItemNameWithArticle(1, 1), "Lanze");
}

// Rank texts count up from 1294, so 71 is rank 3 and gives 1297; a lock bit without a rank gives
// 1301. Range texts go by the exact byte, and one outside the known nine, such as 0x33, gives
// 1293.
TEST_F(ItemTextTest, RankRangeAndTypeTexts) {
  struct Case {
    const char* name;
    uint32_t attributes;
    int rank;
    uint8_t range;
    int rankText;
    int rangeText;
  };
  const Case cases[] = {
      {"no rank", kItemWeapon, 0, 0x10, 1294, 1284},
      {"no rank, locked", 0x800, 0, 0x11, 1301, 1285},
      {"0x2000 counts as a lock", 0x2000, 0, 0x12, 1301, 1286},
      {"rank 1", 0, 1, 0x13, 1295, 1287},
      {"rank 2", 0, 31, 0x22, 1296, 1288},
      {"rank 3", 0, 71, 0x23, 1297, 1289},
      {"rank 4", 0, 121, 0x3A, 1298, 1290},
      {"rank 5", 0, 181, 0x3F, 1299, 1291},
      {"rank 6", 0, 251, 0xFF, 1300, 1292},
      {"other range", 0, 30, 0x33, 1295, 1293},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulesRom rom;
    ItemSheet sheet{};
    sheet.attributes = c.attributes;
    sheet.requiredRank = static_cast<uint8_t>(c.rank);
    sheet.range = c.range;
    rom.PutItem(3, sheet);
    rom.Install();
    EXPECT_EQ(ItemRankText(0x0503), c.rankText);
    EXPECT_EQ(ItemRangeText(0x0503), c.rangeText);
  }
  // Type names are numbered from 1255 by type, hence 1255 + 10 = 1265.
  EXPECT_EQ(WeaponTypeNameText(0), 1255);
  EXPECT_EQ(WeaponTypeNameText(10), 1265);
}

}  // namespace
