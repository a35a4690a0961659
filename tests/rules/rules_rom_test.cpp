/*
 * Checks the builder that lays out character, class and item records, texts and lists for the
 * rules tests. A test fills sheets, puts them through rom_, and calls Install before reading them
 * back through the rules' own lookups. Other tests stay on the builder's side and check what it
 * refuses: a second text for an id, bytes that overlap a fixed table, and record numbers outside
 * the tables.
 */
#include "tests/harness/rules_rom.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>

#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_fixture.h"

namespace {

class RulesRomTest : public RulesTest {};

// Marks the records at the table edges and reads them back. Characters run to 256 and classes from
// 1 to 127, while items start at 0. The pointer checks then show that each table begins right
// where the one before it ends.
TEST_F(RulesRomTest, TablesMeetEndToEnd) {
  CharacterSheet last{};
  last.number = 0xEE;
  std::memset(last.unread48, 0xEE, sizeof last.unread48);
  rom_.PutCharacter(256, last);
  ClassSheet first{};
  first.nameTextId = 0x1234;
  rom_.PutClass(1, first);
  ClassSheet lastClass{};
  std::memset(lastClass.unread80, 0xCC, sizeof lastClass.unread80);
  rom_.PutClass(127, lastClass);
  ItemSheet kind0{};
  kind0.nameTextId = 0x5678;
  rom_.PutItem(0, kind0);
  rom_.Install();
  EXPECT_EQ(CharacterSheetOf(256)->unread48[3], 0xEE);
  EXPECT_EQ(ClassSheetOf(1)->nameTextId, 0x1234);
  EXPECT_EQ(ClassSheetOf(127)->unread80[3], 0xCC);
  EXPECT_EQ(ItemSheetOf(0)->nameTextId, 0x5678);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(CharacterSheetOf(256) + 1),
            reinterpret_cast<const uint8_t*>(ClassSheetOf(1)));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(ClassSheetOf(127) + 1),
            reinterpret_cast<const uint8_t*>(ItemSheetOf(0)));
}

TEST_F(RulesRomTest, ListsAreReachedThroughTheirAddresses) {
  CharacterSheet character{};
  // The builder returns the list's address, which goes into the sheet before the sheet is stored.
  character.supportList = rom_.AddSupportList({{9, 8}, {40, 50}, {}, 2});
  rom_.PutCharacter(3, character);
  rom_.SetText(700, "Lance");
  ItemSheet item{};
  item.nameTextId = 700;
  rom_.PutItem(4, item);
  rom_.Install();
  const CharacterSupports* supports = CharacterSupportsOf(CharacterSheetOf(3));
  ASSERT_NE(supports, nullptr);
  EXPECT_EQ(supports->partners[1], 8);
  EXPECT_EQ(supports->initialPoints[0], 40);
  EXPECT_EQ(supports->partnerCount, 2);
  // Character 4 was given no list, so the lookup answers null.
  EXPECT_EQ(CharacterSupportsOf(CharacterSheetOf(4)), nullptr);
}

// While each id keeps one text, a second, different text for an id aborts
// the writing, naming both; the same text again, and any id with the
// keeping off, take the later text.
TEST_F(RulesRomTest, AnIdGivenASecondTextFailsWhileEachKeepsOne) {
  rom_.SetText(700, "Lance");
  rom_.SetText(700, "Pike");
  rom_.KeepOneTextPerId(true);
  rom_.SetText(700, "Pike");
  EXPECT_EQ(rom_.Texts().at(700), "Pike");
  // The death check runs the call in a child process, so this process still holds Pike and can go
  // on.
  EXPECT_DEATH(rom_.SetText(700, "Axe"), "message 700 given two texts: \"Pike\" and \"Axe\"");
  rom_.KeepOneTextPerId(false);
  rom_.SetText(700, "Axe");
  EXPECT_EQ(rom_.Texts().at(700), "Axe");
}

TEST_F(RulesRomTest, WritesIntoAFixedTableFail) {
  const uint8_t bytes[8] = {};
  struct Case {
    const char* name;
    uint32_t address;
    size_t size;
  };
  // The second case starts four bytes before the characters at 0x08F00000 and its last four bytes
  // fall inside. The third covers the last four bytes of the items, which end at 0x08F081AC.
  const Case cases[] = {
      {"inside the characters", 0x08F00010, 4},
      {"ending in the characters", 0x08EFFFFC, 8},
      {"inside the items", 0x08F081A8, 4},
      {"on a special list", 0x08FAA1C0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passes when the call reports exactly one failure containing this text, so a refused write
    // does not fail the test itself.
    EXPECT_NONFATAL_FAILURE(rom_.PutBytes(c.address, {bytes, c.size}), "overlaps");
  }
  // Touching a table's edge is no overlap. These two writes stand outside the failure check, so a
  // report from either fails the test.
  rom_.PutBytes(0x08F081AC, {bytes, 4});  // just after the items
  rom_.PutBytes(0x08EFFFF8, {bytes, 8});  // just before the characters
  EXPECT_NONFATAL_FAILURE(rom_.PutSpecialClassList(rules_rom::kProtectedListB,
                                                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
                          "overlaps");
  EXPECT_NONFATAL_FAILURE(rom_.PutSpecialClassList(0x08FAA190, {1}), "not a special class list");
  // One past the last class, and below the first character: both ends of the numbering are
  // refused.
  EXPECT_NONFATAL_FAILURE(rom_.PutClass(128, ClassSheet{}), "no class record");
  EXPECT_NONFATAL_FAILURE(rom_.PutCharacter(0, CharacterSheet{}), "no character record");
}

}  // namespace
