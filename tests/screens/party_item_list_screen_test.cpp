// The party item list screen driven by keys: the cursor's clamp, the slot
// choice, the exchange with a
// convoy entry (built again, or the former item left on the row), the trade
// with an owner at its slot, and the tab kept by the main menu and the
// world map's base menu.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/screen_effects.h"
#include "flow/world_map_base_menu.h"
#include "rules/convoy.h"
#include "rules/unit_inventory.h"
#include "screens/kit/item_tab_list.h"
#include "screens/party_item_list.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_trade.h"
#include "tests/harness/not_built_recorder.h"
#include "tests/harness/prep_screens_fixture.h"

namespace {

constexpr int kPartyListScreenLance = 4;      // weapon type 1
constexpr int kPartyListScreenSwordKind = 3;  // the fixture's weapon, type 0

void PartyListScreenIdle(Proc*) {}
constexpr ProcCommand kPartyListScreenParentScript[] = {ProcCmdSetRoutine(PartyListScreenIdle), ProcCmdEnd()};

uint16_t PartyListScreenSword(int uses) {
  return static_cast<uint16_t>(kPartyListScreenSwordKind | uses << 8);
}

class PartyItemListScreenTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    PrepScreensTest::SetUp();
    rom_.PutItem(kPartyListScreenLance, Item(kPartyListScreenLance, kItemWeapon, 1, 40, 10));
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2);
    ClearConvoy();
  }

  static bool Ready(Proc* proc) {
    return proc && ProcIsLive(proc) && proc->holdCount == 0 && proc->routine != nullptr &&
           proc->routine != ProcSleepRoutine && !IsBrightnessFadeInRunning() && !IsBrightnessFadeOutRunning();
  }
  void Open(Proc* parent = nullptr) {
    parent_ = parent ? parent : ProcSpawn(kPartyListScreenParentScript, 3);
    list_ = StartPartyItemList(unit_, parent_);
    ASSERT_NE(list_, nullptr);
    ASSERT_GE(driver_.RunUntil([this] { return Ready(list_); }, 120), 0);
    driver_.Frame();
    driver_.Start();
    driver_.Clear();
  }
  void Press(uint16_t keys) { Tap(keys, 3); }
  void RunUntilSettled() {
    driver_.RunUntil([this] { return Ready(list_); }, 60);
  }
  PartyItemListProc* State() const { return ProcUserArea<PartyItemListProc>(list_); }

  MapUnit* unit_ = nullptr;
  Proc* parent_ = nullptr;
  Proc* list_ = nullptr;
};

TEST_F(PartyItemListScreenTest, PlacingTheCursorClampsItIntoTheTabAndTheView) {
  struct Case {
    const char* name;
    int entries;  // of tab 0, the convoy's swords and unit 2's
    int cursor;
    int scroll;
    int cursorAfter;
    int scrollAfter;
  };
  const Case cases[] = {
      {"an empty tab", 0, 3, 32, 0, 0},
      {"past the end", 4, 7, 0, 3, 0},
      {"the top row steps down", 10, 4, 64, 5, 48},
      {"the bottom row steps up", 10, 6, 0, 5, 0},
      {"no empty rows below the last", 10, 9, 64, 9, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    MapUnit* other = PrepUnit(2);
    ClearConvoy();
    other->items[0] = 0;
    for (int i = 0; i < c.entries; ++i) AddToConvoy(PartyListScreenSword(i + 1));
    Open();
    State()->cursor[0] = static_cast<int16_t>(c.cursor);
    State()->scroll[0] = static_cast<int16_t>(c.scroll);
    PlacePartyItemListCursor(list_);
    EXPECT_EQ(State()->cursor[0], c.cursorAfter);
    EXPECT_EQ(State()->scroll[0], c.scrollAfter);
  }
}

TEST_F(PartyItemListScreenTest, TheSlotChoiceStartsOnTheFirstEmptySlotAndStopsAtTheHighest) {
  struct Case {
    int items;
    int startSlot;
    int highest;
  };
  const Case cases[] = {{0, 0, 0}, {3, 3, 3}, {5, 4, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2)->items[0] = 0;
    for (int slot = 0; slot < kUnitItemSlots; ++slot)
      unit_->items[slot] = slot < c.items ? static_cast<uint16_t>(kPartyListScreenLance | 10 << 8) : 0;
    ClearConvoy();
    AddToConvoy(PartyListScreenSword(7));
    Open();
    Press(kKeyA);
    EXPECT_EQ(State()->slot, c.startSlot);
    EXPECT_EQ(PartyItemSlotLimit(c.items, false), c.highest);
    Press(kKeyUp);
    EXPECT_EQ(State()->slot, c.items == 0       ? 0
                             : c.startSlot == 0 ? c.highest
                                                : c.startSlot - 1)
        << "a unit without items cannot move the cursor";
    Press(kKeyB);
  }
}

TEST_F(PartyItemListScreenTest, AnExchangeBuildsTheListAgainOnlyForAnEmptySlot) {
  struct Case {
    const char* name;
    bool filled;   // the chosen slot holds a lance
    int rowAfter;  // the item on the cursor's row
    int tabCount;
  };
  const Case cases[] = {
      {"an empty slot: built again", false, PartyListScreenSword(2), 1},
      {"a filled slot: the lance stays on the row", true, kPartyListScreenLance | 10 << 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    unit_->items[0] = c.filled ? static_cast<uint16_t>(kPartyListScreenLance | 10 << 8) : 0;
    PrepUnit(2)->items[0] = 0;
    ClearConvoy();
    AddToConvoy(PartyListScreenSword(2));
    AddToConvoy(PartyListScreenSword(1));
    Open();
    ASSERT_EQ(gPartyItemList.entries[0].item, PartyListScreenSword(1)) << "sorted by uses";
    Press(kKeyA);
    if (c.filled) Press(kKeyUp);  // from the empty slot 1 to the lance
    Sounds();
    Press(kKeyA);
    EXPECT_EQ(unit_->items[0], PartyListScreenSword(1));
    EXPECT_EQ(gPartyItemList.entries[0].item, c.rowAfter);
    EXPECT_EQ(gPartyItemList.tabCount, c.tabCount);
    std::vector<int> convoy(GetConvoyItems(), GetConvoyItems() + CountConvoyItems());
    if (c.filled) {
      EXPECT_EQ(convoy, (std::vector<int>{kPartyListScreenLance | 10 << 8, PartyListScreenSword(2)}))
          << "the tab's entries first, in list order";
    } else {
      EXPECT_EQ(convoy, (std::vector<int>{PartyListScreenSword(2)}));
    }
    EXPECT_EQ(Sounds(), std::vector<int>{106});
  }
}

TEST_F(PartyItemListScreenTest, AnOwnersItemOpensTheTradeOnItsSlot) {
  MapUnit* owner = UnitBySlot(2);
  owner->items[0] = static_cast<uint16_t>(kPartyListScreenLance | 10 << 8);
  owner->items[1] = PartyListScreenSword(3);
  Open();
  Press(kKeyA);
  Proc* trade = nullptr;
  ASSERT_GE(
      driver_.RunUntil([&trade] { return (trade = ProcFindByScript(kPrepTradeScript)) != nullptr; }, 60), 0);
  const PrepTradeProc* t = ProcUserArea<PrepTradeProc>(trade);
  EXPECT_EQ(t->units[0], unit_);
  EXPECT_EQ(t->units[1], owner);
  EXPECT_EQ(t->startSlot, 1);
}

TEST_F(PartyItemListScreenTest, TheTabIsKeptByTheMainMenuAndByTheBaseMenu) {
  for (const bool worldMap : {false, true}) {
    SCOPED_TRACE(worldMap);
    PrepChapter(8);
    unit_ = PrepUnit(1);
    PrepUnit(2);
    Proc* keeper = nullptr;
    if (worldMap) {
      GetWorldMapState().flags |= kWorldMapActive;
      Proc* idle = ProcSpawn(kPartyListScreenParentScript, 3);
      keeper = StartGmapBaseMenu(kGmapBaseItems, idle);
      ASSERT_NE(keeper, nullptr);
      GmapBaseMenuOf(keeper)->itemListTab = 5;
    } else {
      keeper = StartAtMenu();
      ASSERT_NE(keeper, nullptr);
      SetPrepMenuItemListTab(5);
    }
    Open();
    EXPECT_EQ(State()->tab, 5);
    State()->tab = 6;  // as a slide to the next tab leaves it
    Press(kKeyB);
    driver_.RunUntil([this] { return !ProcIsLive(list_); }, 60);
    EXPECT_FALSE(ProcIsLive(list_));
    EXPECT_EQ(worldMap ? GmapBaseMenuOf(keeper)->itemListTab : GetPrepMenuItemListTab(), 6);
  }
}

}  // namespace
