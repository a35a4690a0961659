#include "screens/kit/item_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/display/icons.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "screens/kit/item_tab_list.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kItemRowsWeapon = 1;       // a weapon the unit has no rank for
constexpr int kItemRowsUnbreakable = 2;  // usable by anyone, no uses count

class ItemRowsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    PutTestFont(rom.Builder());
    rom.SetText(10, "SWORD");
    rom.SetText(11, "RING");
    ItemSheet weapon{};
    weapon.number = kItemRowsWeapon;
    weapon.nameTextId = 10;
    weapon.attributes = kItemWeapon;
    weapon.maxUses = 40;
    weapon.requiredRank = 251;
    rom.PutItem(kItemRowsWeapon, weapon);
    ItemSheet ring{};
    ring.number = kItemRowsUnbreakable;
    ring.nameTextId = 11;
    ring.attributes = kItemUnbreakable;
    ring.weaponType = 9;
    rom.PutItem(kItemRowsUnbreakable, ring);
    rom.PutCharacter(1, Character(1, 1));
    rom.PutClass(1, Class(1));
    rom.Install();
    InitDefaultFont();
    ResetIconSlots();
    unit = UnitBySlot(1);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
  }
  // The glyph entries PrintNumberOrDashes puts for n in a colour, ending at column 3.
  static std::vector<uint16_t> NumberEntries(int color, int n) {
    uint16_t map[64] = {};
    PrintNumberOrDashes(map + 3, color, n);
    return {map[2], map[3], map[34], map[35]};
  }
  static std::vector<uint16_t> EntriesEndingAt(const uint16_t* at) { return {at[-1], at[0], at[31], at[32]}; }

  RulesRom rom;
  MapUnit* unit = nullptr;
};

TEST_F(ItemRowsTest, NamesAndUsesAreGreyedByTheRuleAndUnbreakableItemsShowDashes) {
  struct Case {
    const char* name;
    ItemRowGreyRule rule;
    bool withUnit;
    int item;
    int nameColor;
    int usesColor;
    int uses;
  };
  const Case cases[] = {
      {"a weapon the unit cannot use", kItemRowGreyUnusable, true, kItemRowsWeapon | 12 << 8, 1, 1, 12},
      {"the same without a unit", kItemRowGreyUnusable, false, kItemRowsWeapon | 12 << 8, 0, 2, 12},
      {"never grey", kItemRowNeverGrey, true, kItemRowsWeapon | 12 << 8, 0, 2, 12},
      {"unbreakable: dashes", kItemRowGreyUnusable, true, kItemRowsUnbreakable, 0, 2, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemRowsDesc desc = kUnitItemRowsDesc;
    desc.greyRule = c.rule;
    TextLine line;
    InitTextLine(&line, 7);
    uint16_t map[32 * 4] = {};
    DrawItemRow(&desc, &line, map, c.withUnit ? unit : nullptr, c.item);
    EXPECT_EQ(GetTextColor(&line), c.nameColor);
    EXPECT_EQ(EntriesEndingAt(map + desc.nameColumn + desc.usesColumn), NumberEntries(c.usesColor, c.uses));
    EXPECT_NE(map[desc.iconColumn], 0);  // the icon
  }
}

// An item name as wide as its line or wider (a translation's) ends on a
// whole letter before the uses that follow it on the row (two places,
// drawn leftwards from their last): the item rows give it the row up to
// the uses' first place, so that a name as wide as its line reads whole
// beside them in the Pick Units panel, whose uses stand a column short;
// the menus' entries keep kNameFigureGap pixels blank before them and the
// blank column a letter ends with. The name is judged by its ink: its last
// letter's blank columns may pass the room.
TEST_F(ItemRowsTest, AWideItemNameEndsClearOfItsUses) {
  rom.SetText(10, "SWORDWWWWWWW");  // 96 pixels in the test font's 8-pixel glyphs
  rom.Install();
  const int item = kItemRowsWeapon | 12 << 8;
  ItemRowsDesc pickUnits = kUnitItemRowsDesc;  // the Pick Units panel's: the uses a column short
  pickUnits.usesColumn = 8;
  struct Case {
    const char* what;
    int lineTiles;
    int nameColumn;  // where the line stands on the row
    int usesColumn;  // the uses' last place
    int gap;         // pixels kept blank after the name's ink before the uses' first place
    std::function<void(TextLine*, uint16_t*)> draw;
  };
  const Case cases[] = {
      {"item rows", 7, kUnitItemRowsDesc.nameColumn,
       kUnitItemRowsDesc.nameColumn + kUnitItemRowsDesc.usesColumn, 0,
       [&](TextLine* line, uint16_t* map) { DrawItemRow(&kUnitItemRowsDesc, line, map, unit, item); }},
      {"Pick Units' item rows", 7, pickUnits.nameColumn, pickUnits.nameColumn + pickUnits.usesColumn, 0,
       [&](TextLine* line, uint16_t* map) { DrawItemRow(&pickUnits, line, map, unit, item); }},
      {"a menu's item entry", 13, 2, 11, kNameFigureGap + kLetterBlankColumn,
       [&](TextLine* line, uint16_t* map) { PrintItemEntry(line, item, true, map); }},
      {"the entry with uses and maximum", 13, 2, 10, kNameFigureGap + kLetterBlankColumn,
       [&](TextLine* line, uint16_t* map) { DrawItemEntryWithUses(line, item, true, map); }},
      {"the short entry", 13, 2, 11, kNameFigureGap + kLetterBlankColumn,
       [&](TextLine* line, uint16_t* map) { DrawItemEntryShort(line, item, map); }},
      {"the status page's entry", 13, 2, 11, kNameFigureGap + kLetterBlankColumn,
       [&](TextLine* line, uint16_t* map) { DrawItemEntryForStatus(line, item, 0, map); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFontTiles();
    TextLine line;
    InitTextLine(&line, c.lineTiles);
    uint16_t map[32 * 4] = {};
    c.draw(&line, map);
    // The name's ink ends on a whole glyph within its room: the line's, and
    // the pixels up to the uses' first place or the gap before it; the next
    // 'W' would pass it.
    const int room = std::min(8 * c.lineTiles, 8 * (c.usesColumn - 1 - c.nameColumn) - c.gap);
    const FontGlyph* w = FontGlyphFor('W');
    ASSERT_NE(w, nullptr);
    const int inkEnd = TextCursorX(&line) - w->width + InkExtent(w);
    EXPECT_LE(inkEnd, room);
    EXPECT_GT(inkEnd + w->width, room);
    EXPECT_NE(map[c.usesColumn], 0);  // the uses stand where they did
  }
}

TEST_F(ItemRowsTest, UsesOverMaximumAndAPriceGoWhereTheDescriptorSays) {
  ItemRowsDesc desc = kUnitItemRowsDesc;
  desc.greyRule = kItemRowNeverGrey;
  desc.maxColumn = 12;
  desc.priceColumn = 17;
  TextLine line;
  InitTextLine(&line, 7);
  uint16_t map[32 * 4] = {};
  DrawItemRow(&desc, &line, map, nullptr, kItemRowsWeapon | 12 << 8, 480);
  uint16_t* name = map + desc.nameColumn;
  EXPECT_EQ(EntriesEndingAt(name + 9), NumberEntries(2, 12));
  EXPECT_EQ(EntriesEndingAt(name + 12), NumberEntries(2, 40));
  EXPECT_NE(name[10], 0);  // the slash
  uint16_t price[64] = {};
  PrintNumber(price + 3, 2, 480);
  EXPECT_EQ(EntriesEndingAt(name + 17), (std::vector<uint16_t>{price[2], price[3], price[34], price[35]}));
}

TEST_F(ItemRowsTest, TheTabListDrawsSevenRowsIntoItsRingOfSixteen) {
  std::vector<uint16_t> items(20, kItemRowsUnbreakable);
  const ItemTabRows rows = {items.data(), 20};
  TextLine lines[8];
  for (TextLine& l : lines) InitTextLine(&l, 7);
  std::vector<uint16_t> map(32 * 32, 0xFFFF);
  DrawItemTabListRows(lines, map.data(), 12, unit, &rows);
  // Rows 12..18 go to tile rows 24, 26, 28, 30, 0, 2, 4; the others are cleared.
  for (int tileRow = 0; tileRow < 32; tileRow += 2) {
    const bool drawn = tileRow >= 24 || tileRow <= 4;
    SCOPED_TRACE(tileRow);
    EXPECT_EQ(map[tileRow * 32 + 12] != 0, drawn);
    EXPECT_EQ(map[tileRow * 32 + 13], 0xFFFF);  // outside the 13-tile block
  }
}

}  // namespace

namespace {

TEST_F(ItemRowsTest, TheUnitPanelClearsItsBlockAndGreysByItsFlag) {
  unit->items[0] = kItemRowsUnbreakable;
  for (const bool outsideBattle : {false, true}) {
    SCOPED_TRACE(outsideBattle);
    TextLine lines[kUnitItemSlots];
    for (TextLine& line : lines) InitTextLine(&line, 7);
    uint16_t map[32 * 12];
    std::fill(std::begin(map), std::end(map), 0xABCD);
    DrawUnitItemRows(map, lines, unit, outsideBattle);
    // A ring anyone may hold is no item to use outside battle.
    EXPECT_EQ(GetTextColor(&lines[0]), outsideBattle ? 1 : 0);
    EXPECT_NE(map[0], 0) << "the ring's icon";
    EXPECT_EQ(map[32 * 9 + 11], 0) << "the block's far corner is cleared";
    EXPECT_EQ(map[32 * 2], 0) << "an empty slot shows nothing";
    EXPECT_EQ(map[12], 0xABCD) << "the column past the block is left";
    EXPECT_EQ(map[32 * 10], 0xABCD) << "the row past the block is left";
  }
}

TEST_F(ItemRowsTest, UnitIconsAloneAreRedrawn) {
  unit->items[1] = kItemRowsWeapon | 12 << 8;
  uint16_t map[32 * 12] = {};
  DrawUnitItemIcons(map, unit);
  EXPECT_NE(map[32 * 2], 0) << "slot 1's icon";
  EXPECT_EQ(map[32 * 2 + 2], 0) << "no name";
  EXPECT_EQ(map[0], 0) << "an empty slot's icon cleared";
}

}  // namespace
