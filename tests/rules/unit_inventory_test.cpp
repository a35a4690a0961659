/*
 * Checks how a unit's item slots behave when items are taken, given, used up, compacted, counted
 * or looked up. The fixture installs item sheets and one unit; a test fills the slots, calls the
 * inventory function and compares the result, for the changing operations as the whole array with
 * its empty slots. An item is a 16-bit value with its kind in the low byte and its remaining uses
 * in the high byte, and 0 marks an empty slot.
 */
#include "rules/unit_inventory.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_fixture.h"

namespace {

class UnitInventoryTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    for (int kind = 1; kind <= 6; ++kind) rom_.PutItem(kind, Item(kind, kItemWeapon, 0, 10, 1));
    rom_.PutItem(7, Item(7, kItemUnbreakable, 9, 0, 1));
    rom_.Install();
    unit_ = PlainUnit(1);
  }

  // Writes all the slots, with zeros after the end of the list, so nothing remains from an earlier
  // case in the same test.
  void Fill(const std::vector<uint16_t>& items) {
    for (int slot = 0; slot < kUnitItemSlots; ++slot) {
      unit_->items[slot] = slot < static_cast<int>(items.size()) ? items[slot] : 0;
    }
  }

  std::vector<uint16_t> Items() const { return {unit_->items, unit_->items + kUnitItemSlots}; }

  // No item follows an empty slot.
  void ExpectNoGap() const {
    bool empty = false;
    for (uint16_t item : unit_->items) {
      if (empty) {
        EXPECT_EQ(item, 0);
      }
      empty = empty || item == 0;
    }
  }

  MapUnit* unit_ = nullptr;
};

TEST_F(UnitInventoryTest, OperationsKeepTheItemsTogether) {
  enum Op { kTake, kGive, kUseUp };
  struct Case {
    const char* name;
    std::vector<uint16_t> before;
    Op op;
    int argument;  // slot, or the item given
    std::vector<uint16_t> after;
    // Result of GiveItemToUnit. The other two operations leave it at its initial true, so their
    // rows say true.
    bool given;
  };
  const Case cases[] = {
      {"take slot 1 of 4", {0x0101, 0x0102, 0x0103, 0x0104}, kTake, 1, {0x0101, 0x0103, 0x0104, 0, 0}, true},
      {"take slot 0 of 5",
       {0x0101, 0x0102, 0x0103, 0x0104, 0x0105},
       kTake,
       0,
       {0x0102, 0x0103, 0x0104, 0x0105, 0},
       true},
      {"take slot 4 of 5",
       {0x0101, 0x0102, 0x0103, 0x0104, 0x0105},
       kTake,
       4,
       {0x0101, 0x0102, 0x0103, 0x0104, 0},
       true},
      {"take the only item", {0x0101}, kTake, 0, {0, 0, 0, 0, 0}, true},
      {"give to an empty inventory", {}, kGive, 0x0A06, {0x0A06, 0, 0, 0, 0}, true},
      {"give to 4 items",
       {0x0101, 0x0102, 0x0103, 0x0104},
       kGive,
       0x0A06,
       {0x0101, 0x0102, 0x0103, 0x0104, 0x0A06},
       true},
      {"give to a full inventory",
       {0x0101, 0x0102, 0x0103, 0x0104, 0x0105},
       kGive,
       0x0A06,
       {0x0101, 0x0102, 0x0103, 0x0104, 0x0105},
       false},
      {"use up the last use", {0x0101, 0x0102, 0x0103}, kUseUp, 0, {0x0102, 0x0103, 0, 0, 0}, true},
      {"use one of two", {0x0101, 0x0202, 0x0103}, kUseUp, 1, {0x0101, 0x0102, 0x0103, 0, 0}, true},
      {"use an unbreakable item", {0x0101, 0x0007}, kUseUp, 1, {0x0101, 0x0007, 0, 0, 0}, true},
      {"use an empty slot", {0x0101}, kUseUp, 3, {0x0101, 0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.before);
    bool given = true;
    switch (c.op) {
      case kTake: TakeItemFromSlot(unit_, c.argument); break;
      case kGive: given = GiveItemToUnit(unit_, c.argument); break;
      // The high byte drops by one: 0x0202 becomes 0x0102, while 0x0101 has no use left afterwards
      // and is removed, the later items moving up. Kind 7 is unbreakable and stays 0x0007.
      case kUseUp: UseUpItemSlot(unit_, c.argument); break;
    }
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(Items(), c.after);
    ExpectNoGap();
  }
}

TEST_F(UnitInventoryTest, CompactClosesEveryGapInOrder) {
  Fill({0, 0x0102, 0, 0x0104, 0x0105});
  // Slots 0 and 2 are empty, so the items shift by one or two places and the zeros collect at the
  // end.
  CompactInventory(unit_);
  EXPECT_EQ(Items(), (std::vector<uint16_t>{0x0102, 0x0104, 0x0105, 0, 0}));
}

TEST_F(UnitInventoryTest, CountsAndQueries) {
  Fill({});
  EXPECT_EQ(UnitItemCount(unit_), 0);
  EXPECT_EQ(UnitLastItem(unit_), 0);
  // Kind 0 must not match, although the empty slots themselves hold 0.
  EXPECT_FALSE(UnitCarriesItem(unit_, 0));
  Fill({0x0101, 0x0503, 0x0007});
  EXPECT_EQ(UnitItemCount(unit_), 3);
  EXPECT_EQ(UnitLastItem(unit_), 0x0007);
  EXPECT_TRUE(UnitCarriesItem(unit_, 3));
  EXPECT_TRUE(UnitCarriesItem(unit_, 0x0903));  // by kind, whatever the uses
  EXPECT_FALSE(UnitCarriesItem(unit_, 2));
  EXPECT_EQ(FindItemSlot(unit_, 7), 2);
}

}  // namespace
