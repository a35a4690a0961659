// The shops: prices, and the shopkeeper's script played by keys through the
// real dialogue box: the lines said, the gold, the unit's items and the
// convoy after each visit.
#include "screens/shops.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/line.h"
#include "engine/ui/help_box.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "events/text/face_slots.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "screens/shop_helpers.h"
#include "tests/events/face_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kShopSword = 1;     // worth 1000 (10 uses of 100)
constexpr int kShopLance = 2;     // worth 60,000 (unbreakable)
constexpr int kShopPebble = 3;    // worth 1
constexpr int kShopHalver = 115;  // carried, prices halve
constexpr int kShopTrinket = 4;   // offer 50: one use of 100
constexpr int kShopSealed = 5;    // cannot be sold
constexpr int kShopHeirloom = 6;  // 99 uses of 999: 148,351 in preparations
constexpr int kShopTreasure = 7;  // 99 uses of 9999: offered 494,950
constexpr uint32_t kShopListAt = 0x08F20000;
constexpr int kShopNames = 0xA00;  // item k's name is this text plus k, where given

// A shop's lines by base: each ends its box at once, or asks.
std::map<int, std::string> ShopTestMessages() {
  std::map<int, std::string> texts;
  for (int base = 2169; base <= 2226; ++base) texts[base] = "L";
  for (int base : {2173, 2176, 2179}) {
    for (int type = 0; type < 3; ++type) texts[base + type] = "C\x1A";
  }  // buy/sell, buy first
  for (int base : {2200, 2209}) {
    for (int type = 0; type < 3; ++type) texts[base + type] = "Q\x18";
  }  // yes/no, yes first
  texts[0x825] = "Y";
  texts[0x826] = "N";
  texts[2087] = "B";
  texts[2088] = "S";
  texts[1305] = "--";
  return texts;
}

class ShopsTest : public RulesTest {
 protected:
  void SetUp() override { SetUpShops(ShopTestMessages(), false); }

  // `readable`: the letters of the readable font, so that what the screen
  // shows can be read back; else every glyph is one 8-pixel dot.
  void SetUpShops(const std::map<int, std::string>& texts, bool readable) {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutClass(1, Class(1));
    // An item is named when the texts name it.
    auto put = [&](ItemSheet sheet) {
      if (texts.contains(kShopNames + sheet.number))
        sheet.nameTextId = static_cast<uint16_t>(kShopNames + sheet.number);
      rom_.PutItem(sheet.number, sheet);
    };
    put(Item(kShopSword, kItemWeapon, 0, 10, 100));
    put(Item(kShopLance, kItemUnbreakable, 9, 0, 60000));
    put(Item(kShopPebble, kItemUnbreakable, 9, 0, 1));
    put(Item(kShopTrinket, 0, 9, 1, 100));
    put(Item(kShopHalver, 0, 9, 1, 10));
    put(Item(kShopSealed, kItemUnsellable, 9, 1, 100));
    put(Item(kShopHeirloom, kItemWeapon, 0, 99, 999));
    put(Item(kShopTreasure, kItemWeapon, 0, 99, 9999));
    if (readable) {
      PutReadableFont(rom_.Builder());
    } else {
      PutTestFont(rom_.Builder(), 0, 256);  // every dialogue glyph 8 pixels wide
    }
    PlaceMessageTable(rom_.Builder(), texts);
    PutHelpBoxGraphics(rom_.Builder());
    ExtendRomPastTables(rom_.Builder());
  }

  void Boot(int chapter = 2) {
    rom_.Install();
    InitKeyState(gKeyState);
    GameOptions() = 0;
    gDialogue = {};
    gShopSpeech = {};
    gActionData = {};
    // Shops in preparations: the battle map's fades and reloads stay out.
    gMapScreenState.flags = kMapFlagPreparations;
    gPlayState.chapter = static_cast<uint8_t>(chapter);
    ClearConvoy();
    unit_ = PlainUnit(1);
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    TickPlayFrameCounter();
    ResetSpriteLists();
    for (int tree = 0; tree < 6; ++tree) ProcRunTree(gProcTreeRoots[tree]);
    if (gShopSpeech.said != said_) {
      said_ = gShopSpeech.said;
      lines_.push_back(gShopSpeech.messageId);
    }
  }

  static bool ChoiceWaits() {
    const Proc* choice = ProcFindByScript(kDialogueChoiceScript);
    return choice && choice->routine && choice->routine != ProcSleepRoutine;
  }
  static bool ListWaits() {
    const Proc* shop = ProcFindByScript(kShopScript);
    return shop && shop->holdCount == 0 && shop->routine && shop->routine != ProcSleepRoutine &&
           !IsDialogueRunning() && gShopListState.grid.scroll == gShopListState.grid.firstRow * 16;
  }
  // Frames until the shop waits for a key (a choice, or a list at rest for
  // two frames) or has ended.
  void Settle() {
    int still = 0;
    for (int n = 0; n < 600; ++n) {
      if (ProcFindByScript(kShopScript) == nullptr || ChoiceWaits()) return;
      still = ListWaits() ? still + 1 : 0;
      if (still >= 2) return;
      Frame();
    }
    ADD_FAILURE() << "the shop never waited";
  }
  void Press(uint16_t key) {
    Frame(key);
    Frame();
    Settle();
  }
  void Play(std::initializer_list<uint16_t> keys) {
    Settle();
    for (uint16_t key : keys) Press(key);
  }

  // A vendor browsed without a customer, six rows of stock, 5000 gold.
  void OpenBrowsingVendor() {
    Boot();
    SetPartyGold(5000);
    static const uint16_t kStock[] = {kShopSword,  kShopPebble, kShopLance, kShopSword,
                                      kShopPebble, kShopSword,  0};
    OpenShop(nullptr, kStock, kShopVendor, nullptr);
    Settle();
  }

  ShopProc* Shop() {
    Proc* proc = ProcFindByScript(kShopScript);
    return proc ? ProcUserArea<ShopProc>(proc) : nullptr;
  }

  std::vector<int> Items() const {
    std::vector<int> items;
    for (uint16_t item : unit_->items) {
      if (item) items.push_back(item & 0xFF);
    }
    return items;
  }
  static std::vector<int> Convoy() {
    std::vector<int> items;
    for (int i = 0; i < CountConvoyItems(); ++i) items.push_back(GetConvoyItems()[i] & 0xFF);
    return items;
  }

  MapUnit* unit_ = nullptr;
  std::vector<int> lines_;
  uint16_t said_ = 0;
};

TEST_F(ShopsTest, PricesCarryTheMarkupThenTheHalvingAtTheirFullWidth) {
  Boot();
  struct Case {
    const char* name;
    int item;
    bool preparations;
    bool halver;
    bool withUnit;
    int price;
  };
  const Case cases[] = {
      {"worth 1000 in preparations", kShopSword | 10 << 8, true, false, true, 1500},
      {"then halved by item 115", kShopSword | 10 << 8, true, true, true, 750},
      {"worth 1 in preparations", kShopPebble, true, false, true, 1},
      {"worth 1 halved", kShopPebble, true, true, true, 0},
      {"60,000 in preparations keeps its width", kShopLance, true, false, true, 90000},
      {"during the chapter: the worth", kShopSword | 10 << 8, false, false, true, 1000},
      {"browsing: no halving", kShopSword | 10 << 8, false, true, false, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMapScreenState.flags = c.preparations ? kMapFlagPreparations : 0;
    unit_->items[4] = c.halver ? static_cast<uint16_t>(kShopHalver | 1 << 8) : 0;
    ShopProc shop{};
    shop.unit = c.withUnit ? unit_ : nullptr;
    EXPECT_EQ(ShopBuyPrice(&shop, c.item), c.price);
  }
}

TEST_F(ShopsTest, TheStockIsCutAtTwentyKindsAndAtTheRomsEnd) {
  std::vector<uint16_t> kinds;
  for (int i = 0; i < 25; ++i) kinds.push_back(static_cast<uint16_t>(kShopSword));
  for (size_t i = 0; i < kinds.size(); ++i)
    rom_.Builder().Put16(kShopListAt + 2 * static_cast<uint32_t>(i), kinds[i]);
  rom_.Builder().Put16(kShopListAt + 50, 0);
  // Three kinds with no end at the very end of the image.
  constexpr uint32_t kAtEnd = 0x08FF0000;
  for (uint32_t i = 0; i < 3; ++i) rom_.Builder().Put16(kAtEnd + 2 * i, kShopSword);
  Boot();
  struct Case {
    const char* name;
    const uint16_t* list;
    int count;
  };
  static const uint16_t kEmpty[] = {0};
  const Case cases[] = {
      {"25 kinds", ConsoleAddress<const uint16_t>(kShopListAt), 20},
      {"no end before the ROM's", ConsoleAddress<const uint16_t>(kAtEnd), 3},
      {"the default list", nullptr, 6},
      {"an empty list", kEmpty, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    OpenShop(unit_, c.list, kShopVendor, nullptr);
    ASSERT_NE(Shop(), nullptr);
    EXPECT_EQ(Shop()->stockCount, c.count);
    EXPECT_EQ(Shop()->stock[kShopStockMax], 0);
    if (c.list != nullptr && c.count > 0) {
      EXPECT_EQ(Shop()->stock[0], kShopSword | 10 << 8) << "made full";
    }
  }
}

TEST_F(ShopsTest, TheScriptFollowsTheAnswers) {
  struct Case {
    const char* name;
    int chapter;
    int gold;
    std::vector<uint16_t> items;  // the unit's
    int convoyItems;
    std::vector<uint16_t> keys;
    std::vector<int> lines;
    int goldAfter;
    std::vector<int> itemsAfter;
    int convoyAfter;  // kinds 1 added to the convoy
    int action;
  };
  constexpr uint16_t kA = kKeyA, kB = kKeyB, kRight = kKeyRight, kR = kKeyR;
  const uint16_t kFive[] = {kShopTrinket | 1 << 8, kShopTrinket | 1 << 8, kShopTrinket | 1 << 8,
                            kShopTrinket | 1 << 8, kShopTrinket | 1 << 8};
  const std::vector<uint16_t> five(std::begin(kFive), std::end(kFive));
  const std::vector<int> fiveKinds(5, kShopTrinket);
  const Case cases[] = {
      {"five items, convoy reachable, yes: to the convoy",
       2,
       5000,
       five,
       0,
       {kA, kA, kA, kA, kB, kB},
       {2173, 2182, 2200, 2209, 2215, 2185, 2176, 2203},
       3500,
       fiveKinds,
       1,
       23},
      {"the convoy is full",
       2,
       5000,
       five,
       100,
       {kA, kA, kA, kA, kB},
       {2173, 2182, 2200, 2209, 2224, 2176, 2203},
       5000,
       fiveKinds,
       0,
       0},
      {"no convoy here",
       1,
       5000,
       five,
       0,
       {kA, kA, kA, kB},
       {2173, 2182, 2200, 2212, 2221, 2176, 2203},
       5000,
       fiveKinds,
       0,
       0},
      {"the convoy question answered no",
       2,
       5000,
       five,
       0,
       {kA, kA, kA, kRight, kA, kB},
       {2173, 2182, 2200, 2209, 2218, 2176, 2203},
       5000,
       fiveKinds,
       0,
       0},
      {"gold equal to the price: 0 left",
       2,
       1500,
       {},
       0,
       {kA, kA, kA, kB, kB},
       {2173, 2182, 2200, 2185, 2176, 2203},
       0,
       {kShopSword},
       0,
       23},
      {"gold short", 2, 1499, {}, 0, {kA, kA, kB, kB}, {2173, 2182, 2197, 2182, 2176, 2203}, 1499, {}, 0, 0},
      {"the price question answered no",
       2,
       5000,
       {},
       0,
       {kA, kA, kRight, kA, kB, kB},
       {2173, 2182, 2200, 2182, 2176, 2203},
       5000,
       {},
       0,
       0},
      {"a sale at the cap",
       2,
       999990,
       {kShopTrinket | 1 << 8, kShopSword | 10 << 8},
       0,
       {kRight, kA, kA, kA, kB, kB},
       {2173, 2188, 2200, 2194, 2179, 2203},
       999999,
       {kShopSword},
       0,
       23},
      {"selling the last item",
       2,
       100,
       {kShopTrinket | 1 << 8},
       0,
       {kRight, kA, kA, kA, kB},
       {2173, 2188, 2200, 2176, 2203},
       150,
       {},
       0,
       23},
      {"nothing to sell", 2, 100, {}, 0, {kRight, kA, kB}, {2173, 2191, 2176, 2203}, 100, {}, 0, 0},
      {"an item that cannot be sold",
       2,
       100,
       {kShopSealed | 1 << 8},
       0,
       {kRight, kA, kA, kB, kB},
       {2173, 2188, 2206, 2188, 2179, 2203},
       100,
       {kShopSealed},
       0,
       0},
      {"an item whose offer is 0 cannot be sold",
       2,
       100,
       {kShopPebble},
       0,
       {kRight, kA, kA, kB, kB},
       {2173, 2188, 2206, 2188, 2179, 2203},
       100,
       {kShopPebble},
       0,
       0},
      {"the buy/sell choice cancelled", 2, 100, {}, 0, {kB}, {2173, 2203}, 100, {}, 0, 0},
      {"R opens help, R closes it, then a purchase",
       2,
       5000,
       {},
       0,
       {kA, kR, kR, kA, kA, kB, kB},
       {2173, 2182, 2200, 2185, 2176, 2203},
       3500,
       {kShopSword},
       0,
       23},
  };
  static const uint16_t kStock[] = {kShopSword, kShopPebble, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.chapter);
    ProcSystemInit();
    SetPartyGold(c.gold);
    for (size_t i = 0; i < c.items.size(); ++i) unit_->items[i] = c.items[i];
    for (int i = 0; i < c.convoyItems; ++i) AddToConvoy(kShopPebble);
    lines_.clear();
    said_ = 0;
    OpenShop(unit_, kStock, kShopArmory, nullptr);
    Settle();
    for (uint16_t key : c.keys) Press(key);
    EXPECT_EQ(lines_, c.lines);
    EXPECT_EQ(Shop(), nullptr) << "the shop ended";
    EXPECT_EQ(GetPartyGold(), c.goldAfter);
    EXPECT_EQ(Items(), c.itemsAfter);
    EXPECT_EQ(CountConvoyItems(), c.convoyItems + c.convoyAfter);
    if (c.convoyAfter) {
      EXPECT_EQ(Convoy().back(), kShopSword);
    }
    EXPECT_EQ(gActionData.actionId, c.action);
  }
}

TEST_F(ShopsTest, TheChoiceHighlightSwitchesTheListWindow) {
  Boot();
  unit_->items[0] = kShopTrinket | 1 << 8;
  static const uint16_t kStock[] = {kShopSword, kShopPebble, kShopLance, 0};
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  Settle();
  ASSERT_NE(Shop(), nullptr);
  EXPECT_EQ(Shop()->shownList, kShopShowsStock);
  EXPECT_EQ(gShopListState.count, 3);
  Frame(kKeyRight);
  Frame();
  Frame();
  EXPECT_EQ(Shop()->shownList, kShopShowsUnitItems);
  EXPECT_EQ(gShopListState.count, 1);
  Frame(kKeyLeft);
  Frame();
  Frame();
  EXPECT_EQ(Shop()->shownList, kShopShowsStock);
  EXPECT_EQ(gShopListState.count, 3);
}

// Browsing has no customer: the stock with prices, help on R, and A or B
// says goodbye; nothing is bought.
TEST_F(ShopsTest, BrowsingOnlyLooks) {
  OpenBrowsingVendor();
  for (int i = 0; i < 5; ++i) Press(kKeyDown);
  EXPECT_EQ(Shop()->cursor, 5);
  EXPECT_EQ(Shop()->firstRow, 1) << "the hand stays off the window's last row";
  Press(kKeyR);
  EXPECT_EQ(Shop()->helpOpen, 1);
  Press(kKeyA);
  EXPECT_NE(Shop(), nullptr) << "A waits while the help box is open";
  Press(kKeyB);
  EXPECT_EQ(Shop()->helpOpen, 0);
  Press(kKeyA);
  EXPECT_EQ(lines_, (std::vector<int>{2170, 2172}));
  EXPECT_EQ(Shop(), nullptr);
  EXPECT_EQ(GetPartyGold(), 5000);
}

// The list glides from the frame its first row changes, 4 pixels a frame,
// and takes A, B and R again on the frame it arrives.
TEST_F(ShopsTest, TheListGlidesFromTheFrameItsFirstRowChanges) {
  OpenBrowsingVendor();
  for (int i = 0; i < 3; ++i) Press(kKeyDown);
  ASSERT_EQ(Shop()->cursor, 3);
  ASSERT_EQ(gShopListState.grid.firstRow, 0);
  Frame(kKeyDown);
  EXPECT_EQ(gShopListState.grid.firstRow, 1);
  EXPECT_EQ(gShopListState.grid.scroll, 4) << "the glide starts with the row";
  EXPECT_EQ(static_cast<int16_t>(gDisplayRegisterShadow.bgOffset[2].y), 4 - 72);
  std::vector<int> scrolls;
  for (const uint16_t key : {uint16_t{0}, uint16_t{0}, kKeyB}) {
    Frame(key);
    scrolls.push_back(gShopListState.grid.scroll);
  }
  EXPECT_EQ(scrolls, (std::vector<int>{8, 12, 16}));
  for (int n = 0; n < 4; ++n) Frame();
  EXPECT_EQ(lines_, (std::vector<int>{2170, 2172})) << "B taken on the frame the glide arrives";
}

// On the battle map the visit fades the map out and in around the shop and
// keeps game logic paused throughout; it resumes exactly once at the end.
TEST_F(ShopsTest, OnTheBattleMapLogicStaysPausedForTheVisit) {
  const std::vector<uint16_t> metatiles(100, 0);
  rom_.AddPlainChapter(2, 10, 10, metatiles);
  Boot();
  LoadChapterTable();
  gMapScreenState.flags = 0;
  SetPartyGold(1000);
  static const uint16_t kStock[] = {kShopSword, 0};
  const int depth = LogicPauseDepth();
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  Settle();
  EXPECT_EQ(LogicPauseDepth(), depth + 2) << "the fade's pause and the visit's";
  Play({kKeyA, kKeyA, kKeyA, kKeyB, kKeyB});
  EXPECT_EQ(lines_, (std::vector<int>{2173, 2182, 2200, 2185, 2176, 2203}));
  for (int n = 0; n < 60 && LogicPauseDepth() != depth; ++n) Frame();
  EXPECT_EQ(Shop(), nullptr);
  EXPECT_EQ(LogicPauseDepth(), depth);
  EXPECT_EQ(GetPartyGold(), 0) << "the worth, with no markup";
}

// An empty stock has nothing to choose or explain: A and R do nothing, B
// still leaves the list.
TEST_F(ShopsTest, AnEmptyStockIgnoresAAndR) {
  Boot();
  SetPartyGold(5000);
  static const uint16_t kEmpty[] = {0};
  OpenShop(unit_, kEmpty, kShopSecret, nullptr);
  Play({kKeyA, kKeyA, kKeyR});
  EXPECT_EQ(Shop()->helpOpen, 0);
  Press(kKeyB);
  Press(kKeyB);
  EXPECT_EQ(lines_, (std::vector<int>{2175, 2184, 2178, 2205}));
  EXPECT_EQ(GetPartyGold(), 5000);
}

// What the player reads on the shop screen while the keeper talks and the
// list follows the choice: the gold, the rows and the keeper's line each
// read whole, with nothing of the others drawn into them.
class ShopsScreenTextTest : public ShopsTest {
 protected:
  void SetUp() override {
    std::map<int, std::string> texts = ShopTestMessages();
    texts[2087] = "Buy";
    texts[2088] = "Sell";
    texts[kShopNames + kShopSword] = "Sword";
    texts[kShopNames + kShopPebble] = "Pebble";
    texts[kShopNames + kShopLance] = "Lance";
    texts[kShopNames + kShopTrinket] = "Trinket";
    SetUpShops(texts, true);
  }

  // The rows of backgrounds 0 (dialogue and gold) and 2 (the list).
  static std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (const int bg : {0, 2}) {
      for (const ReadTextLine& line : ReadBgText(bg))
        shown.push_back("BG" + std::to_string(bg) + " row " + std::to_string(line.row) + ": " + line.text);
    }
    return shown;
  }
};

TEST_F(ShopsScreenTextTest, TheGoldTheRowsAndTheKeepersLineReadWhole) {
  Boot();
  SetPartyGold(5000);
  unit_->items[0] = kShopTrinket | 1 << 8;
  static const uint16_t kStock[] = {kShopSword, kShopPebble, kShopLance, 0};
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  struct Step {
    const char* name;
    std::vector<uint16_t> keys;
    std::vector<std::string> shown;
  };
  const std::string stock[] = {"BG2 row 0: Sword  10  1500", "BG2 row 2: Pebble  --  1",
                               "BG2 row 4: Lance  -- 90000"};
  const Step steps[] = {
      {"the greeting over the stock",
       {},
       {"BG0 row 2: C  Buy  Sell", "BG0 row 6: 5000G", stock[0], stock[1], stock[2]}},
      {"the sell choice over the unit's items",
       {kKeyRight},
       {"BG0 row 2: C  Buy  Sell", "BG0 row 6: 5000G", "BG2 row 0: Trinket  1  50"}},
      {"back to the stock",
       {kKeyLeft},
       {"BG0 row 2: C  Buy  Sell", "BG0 row 6: 5000G", stock[0], stock[1], stock[2]}},
      {"the sword bought",
       {kKeyA, kKeyA, kKeyA},
       {"BG0 row 2: L", "BG0 row 6: 3500G", stock[0], stock[1], stock[2]}},
      {"the choice again",
       {kKeyB},
       {"BG0 row 2: C  Buy  Sell", "BG0 row 6: 3500G", stock[0], stock[1], stock[2]}},
      {"the unit's items to sell",
       {kKeyRight, kKeyA},
       {"BG0 row 2: L", "BG0 row 6: 3500G", "BG2 row 0: Trinket  1  50", "BG2 row 2: Sword  10  500"}},
      {"the offer asked about",
       {kKeyA},
       {"BG0 row 2: Q  Y  N", "BG0 row 6: 3500G", "BG2 row 0: Trinket  1  50", "BG2 row 2: Sword  10  500"}},
      {"the trinket sold", {kKeyA}, {"BG0 row 2: L", "BG0 row 6: 3550G", "BG2 row 0: Sword  10  500"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Play({});
    for (uint16_t key : step.keys) Press(key);
    for (int n = 0; n < 4; ++n) Frame();
    EXPECT_EQ(Shown(), step.shown);
  }
}

// The list window shows whole: its frame and the backdrop beside it stay in
// the list's band, where the rows lie over the frame's opaque inside.
TEST_F(ShopsTest, TheListBandKeepsTheFrameAndTheBackdropUnderTheRows) {
  Boot();
  static const uint16_t kStock[] = {kShopSword, 0};
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  Settle();
  const uint16_t frameAndBackdrop = 1 << 1 | 1 << 3;
  EXPECT_EQ(gDisplayRegisterShadow.windowIn & frameAndBackdrop, frameAndBackdrop);
  EXPECT_EQ(gDisplayRegisterShadow.windowOut & 1 << 2, 0) << "the rows show nowhere else";
  EXPECT_LT(GetBgPriority(2), GetBgPriority(1)) << "the rows lie over the frame";
  EXPECT_LT(GetBgPriority(1), GetBgPriority(3)) << "the frame lies over the backdrop";
}

// The keeper's face (from x -16 to 80 with its shoulders, y 8 to 87) reaches
// into the list window's corner (from x 48, y 64): the window, its frame and
// rows, stands in front of the face, and the face in front of the backdrop.
TEST_F(ShopsTest, TheKeepersFaceStandsBehindTheListWindow) {
  face_rom::PutTable(rom_.Builder());
  Boot();
  BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
  static const uint16_t kStock[] = {kShopSword, 0};
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  Settle();
  const Proc* keeper = nullptr;
  for (const Proc* face : gFaceSlots)
    if (face) keeper = face;
  ASSERT_NE(keeper, nullptr);
  const FaceProc* face = FaceOf(const_cast<Proc*>(keeper));
  ASSERT_EQ(face->bits & kFaceHidden, 0u);
  EXPECT_LT(GetBgPriority(1), FacePriority(face->bits)) << "the list frame in front of the face";
  EXPECT_LT(GetBgPriority(2), FacePriority(face->bits)) << "the rows in front of the face";
  EXPECT_GE(GetBgPriority(3), FacePriority(face->bits)) << "the face in front of the backdrop";
}

// The backdrop is the picture the scrolling backdrop of the other screens
// shows, 32 x 20 tiles (20 KB): the shop takes it whole into background 3's
// tiles, which (in the layout the preparation screens leave) have the room
// up to the end of the background memory.
TEST_F(ShopsTest, TheBackdropTakesTheWholeScrollingBackdropPicture) {
  constexpr int kBackdropTiles = 32 * 20;
  std::vector<uint8_t> tiles(32 * kBackdropTiles);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>(1 + i / 32 % 255);
  PutCompressed(rom_.Builder(), kBackdropTilesRom, tiles);
  Boot();
  ConfigureBackgrounds(nullptr);  // the layout the Items screen leaves
  static const uint16_t kStock[] = {kShopSword, 0};
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  Settle();
  const uint8_t* shown =
      ConsoleAddress<const uint8_t>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(3)));
  size_t first = 0;
  while (first < tiles.size() && shown[first] == tiles[first]) ++first;
  EXPECT_EQ(first, tiles.size()) << "the last tile row as much as the first";
}

// Back from the unit's items, the stock resumes at its saved row: the rows
// in view read the names of the stock there, and A buys the item named.
TEST_F(ShopsScreenTextTest, TheStockResumedAtItsSavedRowReadsItsOwnNames) {
  Boot();
  SetPartyGold(90000);
  unit_->items[0] = kShopTrinket | 1 << 8;
  static const uint16_t kStock[] = {kShopSword, kShopSword, kShopSword,  kShopSword, kShopSword,
                                    kShopSword, kShopLance, kShopPebble, 0};
  OpenShop(unit_, kStock, kShopArmory, nullptr);
  Play({kKeyA});
  for (int i = 0; i < 7; ++i) Press(kKeyDown);
  ASSERT_EQ(Shop()->firstRow, 3);
  Play({kKeyB, kKeyRight, kKeyA, kKeyB, kKeyA});
  for (int n = 0; n < 4; ++n) Frame();
  ASSERT_EQ(Shop()->cursor, 7);
  std::vector<std::string> rows;
  for (const ReadTextLine& line : ReadBgText(2)) {
    if (line.row >= 12) rows.push_back(line.text.substr(0, line.text.find(' ')));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Lance", "Pebble"}));
  Play({kKeyA, kKeyA});
  EXPECT_EQ(Items(), (std::vector<int>{kShopTrinket, kShopPebble}));
}

// Prices at their most digits: the price is kept whole, so a list can hold
// six or seven digits where a price cut to 16 bits had five. Every row of
// such a list stands its uses further left, one blank column before the
// widest price's first digit, and its name ends before the uses; a list of
// prices of at most five digits keeps the uses in their place. Names are as
// wide as the entry's room.
class ShopsWidestPriceTest : public ShopsScreenTextTest {
 protected:
  static constexpr int kEntryNameRoom = 8 * 8;  // name column to the uses' first place

  void SetUp() override {
    std::map<int, std::string> texts = ShopTestMessages();
    texts[2087] = "Buy";
    texts[2088] = "Sell";
    for (const auto& [item, base] : std::map<int, std::string>{
             {kShopSword, "Sword"}, {kShopLance, "Lance"}, {kShopHeirloom, "Heir"}, {kShopTreasure, "Gem"}})
      texts[kShopNames + item] = ReadableWidened(base, kEntryNameRoom);
    SetUpShops(texts, true);
  }

  static std::string Name(int item, int room) {
    static const std::map<int, std::string> kBases = {
        {kShopSword, "Sword"}, {kShopLance, "Lance"}, {kShopHeirloom, "Heir"}, {kShopTreasure, "Gem"}};
    return ReadableTextInField(ReadableWidened(kBases.at(item), kEntryNameRoom), room);
  }

  // The list's rows as read, each "name uses price" (the places' blanks
  // read as one space), the name and its uses read as one: a name that fills
  // its line ends at the uses' first place, its last letter's blank column
  // between them, which reads as no space.
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const ReadTextLine& line : ReadBgText(2)) rows.push_back(NameAndUsesJoined(OneSpaced(line.text)));
    return rows;
  }
  static std::string NameAndUsesJoined(std::string row) {
    const size_t space = row.find(' ');
    if (space != std::string::npos && space + 1 < row.size() && row.find(' ', space + 1) != std::string::npos)
      row.erase(space, 1);
    return row;
  }
};

TEST_F(ShopsWidestPriceTest, TheUsesStandApartFromTheListsWidestPrice) {
  struct Case {
    const char* name;
    std::vector<uint16_t> stock;
    bool sell;  // the unit's items, each carried with full uses
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"five digits: the uses in place",
       {kShopSword, kShopLance},
       false,
       {Name(kShopSword, kEntryNameRoom) + "10 1500", Name(kShopLance, kEntryNameRoom) + "-- 90000"}},
      {"six digits to buy: the uses a column left",
       {kShopSword, kShopHeirloom},
       false,
       {Name(kShopSword, kEntryNameRoom - 8) + "10 1500",
        Name(kShopHeirloom, kEntryNameRoom - 8) + "99 148351"}},
      {"seven digits to buy: two columns left",
       {kShopTreasure, kShopSword},
       false,
       {Name(kShopTreasure, kEntryNameRoom - 16) + "99 1484851",
        Name(kShopSword, kEntryNameRoom - 16) + "10 1500"}},
      {"six digits offered: the unit's items alike",
       {kShopSword, kShopTreasure},
       true,
       {Name(kShopSword, kEntryNameRoom - 8) + "10 500",
        Name(kShopTreasure, kEntryNameRoom - 8) + "99 494950"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    Boot();
    SetPartyGold(999999);
    std::vector<uint16_t> stock = c.stock;
    if (c.sell) {
      for (size_t i = 0; i < stock.size(); ++i)
        unit_->items[i] = static_cast<uint16_t>(ItemWithFullUses(stock[i]));
    }
    stock.push_back(0);
    OpenShop(unit_, stock.data(), kShopArmory, nullptr);
    Play(c.sell ? std::initializer_list<uint16_t>{kKeyRight} : std::initializer_list<uint16_t>{});
    for (int n = 0; n < 4; ++n) Frame();
    EXPECT_EQ(Rows(), c.rows);
    EndProcsOfScript(kShopScript);
  }
}

}  // namespace

namespace {

// The gold window's label stands apart from the amount, of one to six
// digits: no label sprite's box meets a cell of the amount or its icon.
// The arena draws the same window.
TEST_F(ShopsTest, TheGoldWindowsLabelStandsApartFromTheAmount) {
  for (const int amount : {9, 9999, 10000, 999999}) {
    SCOPED_TRACE(amount);
    Boot();
    SetPartyGold(amount);
    static const uint16_t kStock[] = {kShopSword, 0};
    OpenShop(nullptr, kStock, kShopVendor, nullptr);
    Settle();
    // The label as queued: six 16 x 8 pieces from tile 0x260 in palette 4.
    std::vector<std::array<int, 2>> pieces;
    {
      // The layers' heads are linked in one chain, from layer 0's.
      for (const SpriteLayerNode* node = gSpriteLayers.heads[0].next; node; node = node->next) {
        if (!node->list || node->tileBase != (4 << 12 | 0x260)) continue;
        for (int piece = 0; piece < node->list[0]; ++piece) {
          const uint16_t* a = node->list + 1 + 3 * piece;
          pieces.push_back({node->x + (a[1] & 0xFF), node->y + (a[0] & 0xFF)});
        }
      }
    }
    const int labels = static_cast<int>(pieces.size());
    int cells = 0;
    for (int row = 6; row <= 7; ++row)
      for (int column = 16; column < 32; ++column) {
        if (BgMapBuffer(0)[row * 32 + column] == 0) continue;
        ++cells;
        for (const auto& [x, y] : pieces)
          EXPECT_FALSE(x < 8 * column + 8 && 8 * column < x + 16 && y < 8 * row + 8 && 8 * row < y + 8)
              << "label piece at (" << x << "," << y << ") over column " << column << ", row " << row;
      }
    EXPECT_EQ(labels, 6) << "the label shows";
    EXPECT_EQ(cells, 2 * (static_cast<int>(std::to_string(amount).size()) + 1)) << "the amount and its icon";
    EndProcsOfScript(kShopScript);
  }
}

}  // namespace
