/*
 * Puts two items into a test ROM and checks the sale offer for each, from no uses left to amounts
 * wider than 16 bits.
 */
#include "screens/shop_helpers.h"

#include <gtest/gtest.h>

#include "rules/items.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"

namespace {

class ShopHelpersTest : public ConsoleTest {};

TEST_F(ShopHelpersTest, TheSaleOfferIsHalfTheWorthAtItsFullWidth) {
  RulesRom rom;
  ItemSheet sheet{};
  sheet.number = 5;
  sheet.maxUses = 40;
  sheet.costPerUse = 60000;
  rom.PutItem(5, sheet);
  ItemSheet unbreakable{};
  unbreakable.number = 6;
  unbreakable.attributes = kItemUnbreakable;
  // An odd cost leaves a remainder to drop: 60001 / 2 gives 30000.
  unbreakable.costPerUse = 60001;
  rom.PutItem(6, unbreakable);
  rom.Install();
  struct Case {
    const char* name;
    int item;
    int offer;
  };
  // The low byte is the item number, the uses sit above it: 5 | 40 << 8 is worth 40 * 60000 =
  // 2400000, so 1200000 is offered.
  const Case cases[] = {
      {"40 uses of 60,000: above 16 bits", 5 | 40 << 8, 1200000},
      {"3 uses: truncated half", 5 | 3 << 8, 90000},
      {"unbreakable: the cost once, halved down", 6, 30000},
      {"no uses left", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShopSellOffer(c.item), c.offer);
  }
}

}  // namespace
