/*
 * Checks how an item's name is joined with its prefix, on a ROM image built inside the test. Item
 * sheets, prefix strings and names are placed first and installed last. The language set
 * afterwards then decides which name is read and which pair of prefixes applies.
 */
#include "rules/items.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/fast_routines.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "rules/item_text.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

constexpr uint32_t kItemsItemSheets = 0x08F05DAC;
constexpr uint32_t kItemPrefixTable = 0x087A2AC0;

class ItemsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
  }

  // The message table of `texts`, and every other ROM record the test set up.
  void Install(const std::map<int, std::string>& texts) {
    PlaceMessageTable(rom_, texts);
    rom_.Install();
  }

  void PutItem(int kind, uint16_t nameId, uint8_t altPrefixForms) {
    ItemSheet sheet{};
    sheet.nameTextId = nameId;
    sheet.altPrefixForms = altPrefixForms;
    rom_.PutRecord(kItemsItemSheets + 36 * kind, sheet);
  }

  RomBuilder rom_;
};

TEST_F(ItemsTest, ItemPrefixesTakeTheAlternativeFormByLanguage) {
  constexpr int kName = 40;
  const char* prefixes[] = {"p0 ", "p1 ", "p2 ", "p3 "};
  for (int i = 0; i < 4; ++i) {
    // The string counts the appended zero in its size, so the stored bytes carry their own
    // terminator.
    const std::string text = std::string(prefixes[i]) + '\0';
    rom_.Put32(kItemPrefixTable + 4 * i,
               rom_.Add({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
  }
  PutItem(5, kName, 0x04);    // alternative form in language 1 (bit 2)
  PutItem(154, kName, 0x1F);  // takes no prefix at all
  Install({{kName, "Axe"}, {kName + kMessagesPerLanguage, "Beil"}});

  EXPECT_STREQ(PrefixItemArticleName(5, 0), "p0 Axe");
  EXPECT_STREQ(PrefixItemArticleName(5, 1), "p1 Axe");
  SetLanguage(1);
  EXPECT_EQ(ItemTakesAltPrefix(5), 1);
  // The high byte of 0x0305 leaves the kind at 5. The alternative form moves the prefix number up
  // by two, so article 0 takes p2 and article 1 takes p3.
  EXPECT_STREQ(PrefixItemArticleName(0x0305, 0), "p2 Beil");
  EXPECT_STREQ(PrefixItemArticleName(5, 1), "p3 Beil");
  EXPECT_STREQ(PrefixItemArticleName(154, 1), "Beil");
  char word[32] = "Beil";
  InsertPrefixText(word, "ein ", 5, 0);
  EXPECT_STREQ(word, "ein Beil");
  SetLanguage(7);
  // The mask 0x04 has no bit for language 7, so the normal pair p0 and p1 applies again.
  EXPECT_EQ(ItemTakesAltPrefix(5), 0);
  EXPECT_STREQ(ItemPrefixText(5, 1), "p1 ");
}

}  // namespace
