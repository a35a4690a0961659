// The party item list: building, the tab order, the convoy rewrite, and the
// link arena's keep-a-weapon rules.
#include "screens/party_item_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "data/item_list_tables.h"
#include "engine/core/play_state.h"
#include "link/link_arena.h"
#include "rules/convoy.h"
#include "tests/harness/rules_fixture.h"

namespace {

// Kinds 1..5 are tab 0 swords; 10 is tab 1; 11 has weapon type 8; 12 type 9.
constexpr int kPartyListSword = 1;
constexpr int kPartyListLance = 10;
constexpr int kPartyListType8 = 11;
constexpr int kPartyListType9 = 12;
constexpr int kPartyListUnkept = 20;  // a weapon the arena does not count
constexpr int kPartyListTonic = 21;   // not a weapon

// An item word holds the kind in its low byte and the uses in its high byte, so 0x0203 is kind 3
// with 2 uses. Tests either write gPartyItemList by hand through SetList or have it built from
// units and the convoy.
class PartyItemListTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // ArenaEligibilityByCharacter goes up to character 45, so the sheets must reach at least that
    // far.
    for (int n = 1; n <= 50; ++n) rom_.PutCharacter(n, Character(n, 1));
    rom_.PutClass(1, Class(1));
    for (int kind = 1; kind <= 5; ++kind) rom_.PutItem(kind, Item(kind, kItemWeapon, 0, 40, 10));
    rom_.PutItem(kPartyListLance, Item(kPartyListLance, kItemWeapon, 1, 40, 10));
    rom_.PutItem(kPartyListType8, Item(kPartyListType8, kItemWeapon, 8, 40, 10));
    rom_.PutItem(kPartyListType9, Item(kPartyListType9, kItemWeapon, 9, 40, 10));
    // Apart from the kind, only bit 0x80 sets this sheet apart from the swords, so the arena cases
    // that treat the two differently rest on that bit.
    rom_.PutItem(kPartyListUnkept, Item(kPartyListUnkept, kItemWeapon | 0x80, 0, 40, 10));
    rom_.PutItem(kPartyListTonic, Item(kPartyListTonic, 0, 9, 3, 10));
    rom_.Install();
    ClearConvoy();
  }

  // Writes only as many slots as there are items, without a bounds check: the caller must not pass
  // more than a unit holds.
  MapUnit* Unit(int id, int character, std::vector<uint16_t> items) {
    MapUnit* unit = PlainUnit(id);
    unit->character = CharacterSheetOf(character);
    for (size_t i = 0; i < items.size(); ++i) unit->items[i] = items[i];
    return unit;
  }

  // The owner records the starting place, counted from 1, so that after a sort even identical
  // items can be told apart. tabCount is left for the sort to set.
  static void SetList(const std::vector<uint16_t>& items) {
    gPartyItemList.count = static_cast<uint16_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      gPartyItemList.entries[i] = {static_cast<uint8_t>(i + 1), 0, items[i]};
    }
  }

  static std::vector<int> Owners() {
    std::vector<int> owners;
    for (int i = 0; i < gPartyItemList.count; ++i) owners.push_back(gPartyItemList.entries[i].owner);
    return owners;
  }
};

// Fixed inputs fix the order of identical items: a stable order with gap 1
// alone; the gap of 4 moves the later of two equal items in front.
TEST_F(PartyItemListTest, ShellSortOrdersByKindThenUses) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;  // owners 1, 2, ... in this order
    std::vector<int> owners;
    int tabCount;
  };
  // In the second case gap 4 compares owner 1 (0x0105) with owner 5 (0x0101) and swaps them, which
  // carries owner 5 past owner 2's equal 0x0101. Gap 1 then finds 5 before 2 and leaves them so,
  // giving 5, 2, 6, 3, 4, 1.
  const Case cases[] = {
      {"m 5, gap 1", {0x0203, 0x0501, 0x0203, 0x0102, 0x0201}, {5, 2, 4, 1, 3}, 5},
      {"m 6, gaps 4 and 1", {0x0105, 0x0101, 0x0303, 0x0303, 0x0101, 0x0202}, {5, 2, 6, 3, 4, 1}, 6},
      {"others after, in order", {0x010A, 0x0105, 0x010B, 0x0101, 0x010C}, {4, 2, 1, 3, 5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetList(c.items);
    SortPartyItemListForTab(0);
    EXPECT_EQ(Owners(), c.owners);
    EXPECT_EQ(gPartyItemList.tabCount, c.tabCount);
  }
}

// Forty entries take the gaps 13, 4 and 1; a plain Shell sort with those gaps
// written out gives the same order, and the result is ordered.
TEST_F(PartyItemListTest, FortyEntriesTakeGapsThirteenFourOne) {
  std::vector<uint16_t> items;
  uint32_t seed = 7;
  for (int i = 0; i < 40; ++i) {
    seed = seed * 1103515245 + 12345;
    // Uses run from 0 to 2 and kinds from 1 to 3, so there are nine possible words. Forty entries
    // must therefore repeat some, and the order of equal items gets tested; every kind is on tab
    // 0, hence a tabCount of 40.
    items.push_back(static_cast<uint16_t>((seed >> 16) % 3 << 8 | (1 + (seed >> 20) % 3)));
  }
  SetList(items);
  SortPartyItemListForTab(0);

  std::vector<PartyItemEntry> expected;
  for (size_t i = 0; i < items.size(); ++i) expected.push_back({static_cast<uint8_t>(i + 1), 0, items[i]});
  const int m = 40;
  for (int gap : {13, 4, 1}) {
    for (int i = gap; i < m; ++i) {
      for (int j = i - gap; j >= 0; j -= gap) {
        const int ka = expected[j].item & 0xFF, kb = expected[j + gap].item & 0xFF;
        // Equal kinds with uses in order neither swap nor stop the loop. The entries further down
        // this gap's chain are already sorted, so going on changes nothing, and equal items keep
        // their order within one gap.
        if (ka < kb) break;
        if (ka > kb || expected[j].item > expected[j + gap].item) std::swap(expected[j], expected[j + gap]);
      }
    }
  }
  ASSERT_EQ(gPartyItemList.tabCount, 40);
  for (int i = 0; i < m; ++i) {
    SCOPED_TRACE(i);
    // Comparing owners rather than items also catches two identical items in the wrong order,
    // which the ordering check below would let through.
    EXPECT_EQ(gPartyItemList.entries[i].owner, expected[i].owner);
    if (i > 0) {
      const uint16_t a = gPartyItemList.entries[i - 1].item, b = gPartyItemList.entries[i].item;
      EXPECT_TRUE((a & 0xFF) < (b & 0xFF) || ((a & 0xFF) == (b & 0xFF) && a <= b));
    }
  }
}

TEST_F(PartyItemListTest, WeaponType8BelongsToNoTab) {
  EXPECT_EQ(ItemListTabOf(kPartyListType8), 8);
  EXPECT_EQ(ItemListTabOf(kPartyListType9), 8);
  EXPECT_EQ(ItemListTabOf(kPartyListLance), 1);
  EXPECT_EQ(ItemListTabOf(0), 8);
  // Type 8, type 9 and kind 0 all get the answer 8 above, so the sort itself is asked here, tab by
  // tab. The list is set afresh each time because the sort works on it in place.
  for (int tab = 0; tab < kItemListTabCount; ++tab) {
    SCOPED_TRACE(tab);
    SetList({kPartyListType8});
    SortPartyItemListForTab(tab);
    EXPECT_EQ(gPartyItemList.tabCount, 0);
  }
}

// The party comes first (slot order, the given unit and the fallen left
// out), the convoy after; rewriting the convoy puts the tab's convoy items
// first, sorted, and the rest in their earlier order.
TEST_F(PartyItemListTest, BuildThenRewriteTheConvoy) {
  MapUnit* self = Unit(1, 1, {0x0101});
  Unit(2, 2, {0x0203, kPartyListLance});
  Unit(3, 3, {0x0102})->state = kUnitDead;
  // An undeployed unit still lends its items, unlike the dead one: two items from unit 2, one from
  // unit 4 and five from the convoy make the 8 below.
  Unit(4, 4, {0x0102})->state = kUnitUndeployed;
  for (uint16_t item :
       {uint16_t{0x010A}, uint16_t{0x0501}, uint16_t{0x010B}, uint16_t{0x0102}, uint16_t{0x0201}}) {
    AddToConvoy(item);
  }
  BuildPartyItemList(self, 0, kItemSourceParty | kItemSourceConvoy);
  ASSERT_EQ(gPartyItemList.count, 8);
  EXPECT_EQ(gPartyItemList.tabCount, 5);
  const PartyItemEntry first = gPartyItemList.entries[0];
  EXPECT_EQ(first.owner, 0);
  // Owner 0 marks a convoy item, and its slot is the place in the convoy: 0x0201 was added fifth,
  // so slot 4. It leads because it has the lowest kind and, against 0x0501, fewer uses.
  EXPECT_EQ(first.slot, 4);
  EXPECT_EQ(first.item, 0x0201);

  // Works from the list as last built and sorted, so a build that includes the convoy must come
  // first. Party items in the list, such as 0x0203, do not move into the convoy.
  RebuildConvoyFromItemList();
  const std::vector<uint16_t> convoy(GetConvoyItems(), GetConvoyItems() + CountConvoyItems());
  EXPECT_EQ(convoy, (std::vector<uint16_t>{0x0201, 0x0501, 0x0102, 0x010A, 0x010B}));

  BuildPartyItemList(self, 0, kItemSourceConvoy);
  EXPECT_EQ(gPartyItemList.count, 5);
}

// Every player record full and a full convoy: 410 entries, all of them kept.
TEST_F(PartyItemListTest, AFullPartyAndConvoyFit) {
  for (int id = 1; id <= kPlayerRecordCount; ++id) Unit(id, 1, {0x0101, 0x0102, 0x0103, 0x0104, 0x0105});
  EXPECT_EQ(UnitBySlot(63), nullptr);
  for (int i = 0; i < kConvoySize; ++i) AddToConvoy(0x010A);
  BuildPartyItemList(nullptr, 1, kItemSourceParty | kItemSourceConvoy);
  EXPECT_EQ(gPartyItemList.count, 410);
  // The convoy's hundred lances are all that belongs to tab 1, so they move to the front although
  // they were built last. The party's 310 items follow in their built order, which puts the last
  // unit's fifth item at 409.
  EXPECT_EQ(gPartyItemList.tabCount, 100);
  EXPECT_EQ(gPartyItemList.entries[409].item, 0x0105);
}

// The three questions differ in what slot 0 holds afterwards: b's item, the incoming item or
// nothing. A sole sword against kind 2 therefore passes a trade and a take but not a gift.
TEST_F(PartyItemListTest, LinkArenaKeepsATakingPartUnitArmed) {
  constexpr uint16_t kSword = kPartyListSword, kSword2 = 2, kUnkept = kPartyListUnkept,
                     kTonic = kPartyListTonic;
  struct Case {
    const char* name;
    bool arena;
    bool undeployed;
    std::vector<uint16_t> aItems;  // slot 0 is the one traded or given
    uint16_t incoming;             // b's slot 0
    bool trade, take, give;
  };
  const Case cases[] = {
      {"outside the arena", false, false, {kSword}, kTonic, true, true, true},
      {"only weapon for a tonic", true, false, {kSword}, kTonic, false, false, false},
      {"only weapon for an empty slot", true, false, {kSword, kTonic}, 0, false, false, false},
      {"only weapon for a weapon it may keep", true, false, {kSword}, kSword2, true, true, false},
      {"only weapon for an unkept weapon", true, false, {kSword}, kUnkept, false, false, false},
      {"two weapons", true, false, {kSword, kSword2}, kTonic, true, true, true},
      {"no keepable weapon", true, false, {kUnkept}, kTonic, true, true, true},
      {"not taking part", true, true, {kSword}, kTonic, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.arena) {
      EnterLinkArenaMode();
    } else {
      LeaveLinkArenaMode();
    }
    MapUnit* a = Unit(1, 1, c.aItems);
    if (c.undeployed) a->state |= kUnitUndeployed;
    // The two swords behind slot 0 keep b armed whatever it hands over, so a's items alone decide
    // the answer.
    MapUnit* b = Unit(2, 2, {c.incoming, kSword, kSword2});
    EXPECT_EQ(CanTradeItems(a, 0, b, 0), c.trade);
    EXPECT_EQ(CanTradeItems(b, 0, a, 0), c.trade) << "either side";
    EXPECT_EQ(CanTakeItemIntoSlot(a, 0, c.incoming), c.take);
    EXPECT_EQ(CanGiveAwayItem(a, 0), c.give);
    EXPECT_TRUE(CanTradeItems(a, 0, a, 1)) << "within one unit";
  }
}

TEST_F(PartyItemListTest, ArenaEligibilityByCharacter) {
  for (int character = 29; character <= 45; ++character) {
    SCOPED_TRACE(character);
    // Refused are 30 and 35 to 44; the loop runs from 29 to 45 to cross each edge.
    const bool eligible = character < 30 || (character >= 31 && character <= 34) || character > 44;
    EXPECT_EQ(IsCharacterLinkArenaEligible(Unit(1, character, {})), eligible);
  }
}

TEST_F(PartyItemListTest, HighlightColoursFollowTheWindowColour) {
  RomBuilder rom;
  // Each halfword holds its own index, so a loaded value shows where it came from: colour 2 must
  // start at 0x120 and end at 0x12F.
  for (int i = 0; i < 64; ++i) rom.Put16(0x08AE832C + 2 * i, static_cast<uint16_t>(0x100 + i));
  rom.Install();
  for (int colour = 0; colour < 4; ++colour) {
    SCOPED_TRACE(colour);
    SetGameOption(OptionField::kWindowColor, static_cast<uint32_t>(colour));
    LoadHighlightColorRamp();
    EXPECT_EQ(gHighlightColorRamp[0], 0x100 + 16 * colour);
    EXPECT_EQ(gHighlightColorRamp[15], 0x100 + 16 * colour + 15);
  }
}

TEST(PartyItemListBits, NthSetBitCountsUpFromTheLowest) {
  // n counts from 0 and the answer is the bit itself, not its position: in 0b10110, n 1 gives
  // 0b100. Too large or negative an n gives 0.
  const struct {
    uint32_t mask;
    int n;
    uint32_t bit;
  } cases[] = {{0b10110, 0, 0b10}, {0b10110, 1, 0b100}, {0b10110, 2, 0b10000},       {0b10110, 3, 0},
               {0, 0, 0},          {0x8000, 0, 0x8000}, {0x80000001, 1, 0x80000000}, {5, -1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(NthSetBit(c.mask, c.n), c.bit) << c.mask << " " << c.n;
  }
}

}  // namespace
