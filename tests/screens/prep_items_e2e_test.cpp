// The preparation item screens played headless by injected keys, on the
// preparations round of the shared fixture (a chapter with a convoy and
// gold). In Pick Units one unit is withdrawn and another deployed; on the
// Items screen unit A gives B an item and takes another back by trade; the
// party item list slides to the next tab and back and takes a convoy sword
// into A's empty slot; the armory sells A an iron sword at the preparations
// price and buys A's spear; the supply screen takes two of A's items, slides
// a tab away and back and gives one back from the middle of the sword tab;
// give-all fills the convoy from 98 with two of C's items. Back in the main
// menu Start begins the chapter. The labels of the screens, the sounds, and
// after each step the three units' items, the convoy in its order, the gold
// and the action id equal the pinned log; the first turn follows. A second
// run on the world map, through the base menu's item management, sells a
// unit's last item on the sell screen.
//
// To write the logs anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "events/text/dialogue_text.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "mapplay/battle_map_main.h"
#include "rules/action_data.h"
#include "rules/convoy.h"
#include "rules/unit_create.h"
#include "screens/convoy.h"
#include "screens/party_item_list.h"
#include "screens/pick_units.h"
#include "screens/prep_items.h"
#include "screens/prep_trade.h"
#include "screens/prep_unit_list.h"
#include "screens/sell_screen.h"
#include "screens/shops.h"
#include "tests/harness/golden.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/preparations_round.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/world_map_nodes.h"

namespace {

// A story chapter with a convoy and gold (the fixture's chapter 5 has
// neither).
constexpr int kPrepItemsChapter = 12;

// Item kinds: the armory's iron sword, a second sword, the fixture's weapon
// (a sword too), the armory's spear, axe and bow, and a tonic on tab 8.
constexpr int kIronSword = 1;
constexpr int kSteelSword = 2;
constexpr int kWeapon = 3;
constexpr int kSpear = 20;
constexpr int kAxe = 31;
constexpr int kBow = 45;
constexpr int kTonic = 100;
// The armory's other kinds, on tabs 4 to 7.
constexpr int kArmoryOthers[] = {56, 63, 69, 75};

// Units A, B and C by character; A and B are deployed, C is not.
constexpr int kUnitA = 2;
constexpr int kUnitB = 4;
constexpr int kUnitC = 6;
constexpr int kStartGold = 5000;
constexpr int kPrepItemsE2eNames = 0xA00;  // item k's name is this text plus k

// The backdrop behind the shop's windows: tile 1 a checker of two dull
// colours, none of the font's, over the whole screen.
std::vector<uint8_t> PrepItemsE2eBackdropTiles() {
  std::vector<uint8_t> tiles(2 * 32, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) tiles[static_cast<size_t>(32 + y * 4 + x)] = (x + y) % 2 ? 0x21 : 0x12;
  }
  return tiles;
}
std::vector<uint8_t> PrepItemsE2eBackdropMap() {
  std::vector<uint8_t> block = {29, 19};
  for (int entry = 0; entry < 30 * 20; ++entry) block.insert(block.end(), {1, 0});
  return block;
}
// The convoy at the start: 98 items, the swords neither first nor sorted.
std::vector<uint16_t> PrepItemsE2eConvoy() {
  std::vector<uint16_t> convoy = {kSpear | 45 << 8, kSteelSword | 30 << 8};
  for (int i = 0; i < 91; ++i) convoy.push_back(kTonic | 3 << 8);
  for (const uint16_t item :
       {kIronSword | 46 << 8, kIronSword | 20 << 8, kAxe | 40 << 8, kBow | 30 << 8, kSteelSword | 15 << 8})
    convoy.push_back(item);
  return convoy;
}

// The shopkeeper's lines: each closes at once or asks (buy or sell, buy
// first; yes or no, yes first).
std::map<int, std::string> PrepItemsE2eMessages() {
  std::map<int, std::string> texts;
  for (int base = 2169; base <= 2226; ++base) texts[base] = "L";
  for (int base : {2173, 2176, 2179}) {
    for (int type = 0; type < 3; ++type) texts[base + type] = "C\x1A";
  }
  for (int base : {2200, 2209}) {
    for (int type = 0; type < 3; ++type) texts[base + type] = "Q\x18";
  }
  return texts;
}

constexpr ProcCommand kPrepItemsE2eControllerScript[] = {ProcCmdName("CONTROLLER"), ProcCmdHalt(),
                                                         ProcCmdEnd()};

class PrepItemsEndToEndTest : public PreparationsRoundTest {
 protected:
  void SetUp() override {
    PreparationsRoundTest::SetUp();
    // Each item named, so that the screens' rows read.
    auto named = [this](ItemSheet sheet, const std::string& name) {
      sheet.nameTextId = static_cast<uint16_t>(kPrepItemsE2eNames + sheet.number);
      rom_.SetText(sheet.nameTextId, name);
      rom_.PutItem(sheet.number, sheet);
    };
    named(Item(kIronSword, kItemWeapon, 0, 46, 10), "Iron Sword");
    named(Item(kSteelSword, kItemWeapon, 0, 30, 20), "Steel Sword");
    named(Item(kSpear, kItemWeapon, 1, 45, 8), "Spear");
    named(Item(kAxe, kItemWeapon, 2, 40, 6), "Axe");
    named(Item(kBow, kItemWeapon, 3, 30, 12), "Bow");
    named(Item(kTonic, 0, 9, 3, 30), "Tonic");
    for (int i = 0; i < 4; ++i)
      named(Item(kArmoryOthers[i], kItemWeapon, 4 + i, 30, 10), "Kind " + std::to_string(kArmoryOthers[i]));
    for (const auto& [id, text] : PrepItemsE2eMessages()) rom_.SetText(id, text);
    AddSilentSongs(rom_.Builder(), {53, 54, 55, 185});
    // A: a spear and the weapon; B: a bow and a tonic; C: three tonics.
    BuildPreparationsRound(
        kPrepItemsChapter,
        {{kWeapon}, {kSpear, kWeapon}, {kWeapon}, {kBow, kTonic}, {kWeapon}, {kTonic, kTonic, kTonic}});
    ReadScreens();
    prep_item_screens_rom::PutPrepItemScreenPictures(rom_.Builder());
    // The shop's gold label, list arrows and backdrop.
    prep_item_screens_rom::PutShopSprites(rom_.Builder());
    PutCompressed(rom_.Builder(), kBackdropTilesRom, PrepItemsE2eBackdropTiles());
    rom_.Builder().PutBytes(kShopBackdropMap, PrepItemsE2eBackdropMap());
    rom_.Builder().Put16(kBackdropPalettesRom + 2, Rgb(6, 4, 10));
    rom_.Builder().Put16(kBackdropPalettesRom + 4, Rgb(9, 7, 13));
    BootPreparationsRound();
    driver_.WatchSounds({185});
    driver_.WatchScript(kPickUnitsScript, "PickUnits");
    driver_.WatchScript(kPrepItemsScript, "Items");
    driver_.WatchScript(kPrepTradeScript, "trade");
    driver_.WatchScript(kPartyItemListScript, "list");
    driver_.WatchScript(kShopScript, "shop");
    driver_.WatchScript(kConvoyPrepScript, "convoy");
    driver_.WatchScript(kSellScreenScript, "sell");
    ClearConvoy();
    for (const uint16_t item : PrepItemsE2eConvoy()) AddToConvoy(item);
  }

  // --- What the log records ---------------------------------------------------

  static std::string ItemText(uint16_t item) {
    return std::to_string(item & 0xFF) + "/" + std::to_string(item >> 8);
  }
  static std::string Inventory(int character) {
    const MapUnit* unit = FindUnitByCharacter(character);
    if (unit == nullptr) return "?";
    std::string out;
    for (const uint16_t item : unit->items) {
      if (item) out += (out.empty() ? "" : " ") + ItemText(item);
    }
    return "[" + out + "]";
  }
  // The convoy in its order, runs of one value folded.
  static std::string Convoy() {
    const uint16_t* items = GetConvoyItems();
    const int count = CountConvoyItems();
    std::ostringstream out;
    out << count << ":";
    for (int i = 0; i < count;) {
      int run = 1;
      while (i + run < count && items[i + run] == items[i]) ++run;
      out << " " << ItemText(items[i]);
      if (run > 1) out << "x" << run;
      i += run;
    }
    return out.str();
  }
  void LogItems(const std::string& step) {
    driver_.State(step + ": A " + Inventory(kUnitA) + " B " + Inventory(kUnitB) + " C " + Inventory(kUnitC));
    driver_.State(step + ": gold " + std::to_string(GetPartyGold()) + " action " +
                  std::to_string(gActionData.actionId) + " convoy " + Convoy());
  }

  // --- When a screen takes keys -----------------------------------------------

  static bool NothingFades() {
    return !IsScreenFadeRunning() && !IsChannelFadeRunning() && !IsBrightnessFadeInRunning() &&
           !IsBrightnessFadeOutRunning();
  }
  // The screen's process waits at `label` with no child screen over it.
  static bool ScreenAt(const ProcCommand* script, int label) {
    Proc* proc = ProcFindByScript(script);
    return proc && proc->holdCount == 0 && ProcScriptLabel(proc) == label && NothingFades();
  }
  void WaitFor(const ProcCommand* script, int label, const char* what) {
    ASSERT_NO_FATAL_FAILURE(WaitUntil([=] { return ScreenAt(script, label); }, what));
    Idle(8);
  }
  // The shopkeeper waits for a choice, or the shown list is at rest.
  static bool ShopWaits() {
    const Proc* choice = ProcFindByScript(kDialogueChoiceScript);
    if (choice && choice->routine && choice->routine != ProcSleepRoutine) return true;
    const Proc* shop = ProcFindByScript(kShopScript);
    return shop && shop->holdCount == 0 && shop->routine && shop->routine != ProcSleepRoutine &&
           !IsDialogueRunning() && gShopListState.grid.scroll == gShopListState.grid.firstRow * 16 &&
           NothingFades();
  }
  void ShopKey(uint16_t key) {
    Tap(key, 2);
    ASSERT_NO_FATAL_FAILURE(WaitUntil(ShopWaits, "the shopkeeper"));
    Idle(2);
  }

  static PrepItemsProc* Items() { return ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript)); }

  // The grid cursor (or the partner cursor) to the unit of the character.
  void GridTo(int character) {
    const int from = Items()->cursor;
    const int to = FindPrepListIndexByCharacter(character);
    ASSERT_EQ(UnitCharacterNumber(GetPrepListUnit(to)), character);
    for (int r = from / 3; r < to / 3; ++r) Tap(kKeyDown);
    for (int r = from / 3; r > to / 3; --r) Tap(kKeyUp);
    for (int c = from % 3; c < to % 3; ++c) Tap(kKeyRight);
    for (int c = from % 3; c > to % 3; --c) Tap(kKeyLeft);
    ASSERT_EQ(Items()->cursor, to);
  }
  // The command window's pointer to the command, then A.
  void RunCommand(int command) {
    const int from = Items()->command;
    for (int r = from / 2; r < command / 2; ++r) Tap(kKeyDown);
    for (int r = from / 2; r > command / 2; --r) Tap(kKeyUp);
    if (from % 2 < command % 2) Tap(kKeyRight);
    if (from % 2 > command % 2) Tap(kKeyLeft);
    ASSERT_EQ(Items()->command, command);
    Tap(kKeyA);
  }
  // On the grid: the unit of the character chosen, its commands open.
  void ChooseUnit(int character) {
    ASSERT_NO_FATAL_FAILURE(GridTo(character));
    Tap(kKeyA);
    ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelCommands, "the command window"));
  }
};

TEST_F(PrepItemsEndToEndTest, TradeListArmorySupplyAndGiveAllMatchThePinnedLog) {
  ASSERT_NO_FATAL_FAILURE(RunToAtMenu());
  SetPartyGold(kStartGold);
  LogUnits("formed");
  LogItems("formed");

  driver_.Note("Pick Units");
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPickUnitsScript) && NothingFades(); }, "Pick Units"));
  Idle(30);
  Tap(kKeyRight);
  Tap(kKeyA);  // withdrawn
  Tap(kKeyDown);
  Tap(kKeyDown);
  Tap(kKeyLeft);
  Tap(kKeyA);  // deployed
  LogUnits("picked");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return !ProcFindByScript(kPickUnitsScript) && FindAtMenu() && MenuTakesKeys(); },
                "the main menu"));
  Idle(30);

  driver_.Note("Items");
  Tap(kKeyDown);
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelGrid, "the Items screen"));

  driver_.Note("trade: A gives B the weapon and takes the bow back");
  ASSERT_NO_FATAL_FAILURE(ChooseUnit(kUnitA));
  RunCommand(kPrepItemsTrade);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelPartner, "the partner choice"));
  ASSERT_NO_FATAL_FAILURE(GridTo(kUnitB));
  Tap(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPrepTradeScript) && NothingFades(); }, "the trade screen"));
  Idle(8);
  Tap(kKeyDown);
  Tap(kKeyA);  // A's weapon picked: the hand jumps to B's first empty slot
  Tap(kKeyA);  // given
  Tap(kKeyRight);
  Tap(kKeyA);  // B's bow picked: the hand jumps to A's first empty slot
  Tap(kKeyA);  // taken
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelPartner, "back at the partner choice"));
  LogItems("traded");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelCommands, "the command window"));

  driver_.Note("list: a convoy sword into A's empty slot");
  RunCommand(kPrepItemsList);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPartyItemListScript, kPartyItemListLabelInput, "the party item list"));
  Tap(kKeyRight);  // the lance tab
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPartyItemListScript, kPartyItemListLabelInput, "the lance tab"));
  Tap(kKeyLeft);  // the sword tab again
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPartyItemListScript, kPartyItemListLabelInput, "the sword tab"));
  Tap(kKeyA);  // the first sword of tab 0: the convoy's iron sword with 20 uses
  Tap(kKeyA);  // into the first empty slot
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPartyItemListScript, kPartyItemListLabelInput, "the list again"));
  LogItems("listed");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelCommands, "the command window"));

  driver_.Note("armory: buy an iron sword, sell the spear");
  RunCommand(kPrepItemsShop);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(ShopWaits, "the shopkeeper"));
  {
    // The stock reads on the picture, over the list frame's inside.
    std::string shown;
    for (const PictureTextLine& line : ReadShownText())
      shown += std::to_string(line.y) + ": " + line.text + "\n";
    EXPECT_NE(shown.find("72: Iron Sword 46  690\n"), std::string::npos) << shown;
  }
  ShopKey(kKeyA);  // buy
  ShopKey(kKeyA);  // the iron sword
  ShopKey(kKeyA);  // yes
  LogItems("bought");
  ShopKey(kKeyB);      // back to the choice
  ShopKey(kKeyRight);  // sell
  ShopKey(kKeyA);
  ShopKey(kKeyA);  // the spear, slot 0
  ShopKey(kKeyA);  // yes
  LogItems("sold");
  ShopKey(kKeyB);
  Tap(kKeyB);  // no more: farewell
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelCommands, "the command window"));

  driver_.Note("supply: give two, take one from the middle of the sword tab");
  RunCommand(kPrepItemsSupply);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kConvoyPrepScript, kConvoyLabelMenuInput, "the supply menu"));
  Tap(kKeyA);     // Give
  Tap(kKeyA, 8);  // the bow
  Tap(kKeyA, 8);  // the iron sword with 20 uses
  LogItems("given");
  Tap(kKeyB);
  Tap(kKeyDown);
  Tap(kKeyA);  // Take: the sword tab, which the last gift opened
  Tap(kKeyLeft);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kConvoyPrepScript, kConvoyLabelTake, "the tab before"));
  Tap(kKeyRight);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kConvoyPrepScript, kConvoyLabelTake, "the sword tab again"));
  Tap(kKeyDown, 8);
  Tap(kKeyA, 8);  // the second of four swords
  LogItems("taken");
  Tap(kKeyB);
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelCommands, "the command window"));

  driver_.Note("give-all for C with a convoy of 98");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelGrid, "the grid"));
  ASSERT_NO_FATAL_FAILURE(ChooseUnit(kUnitC));
  RunCommand(kPrepItemsGiveAll);
  Idle(8);
  LogItems("all given");

  driver_.Note("back, then Start");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelGrid, "the grid"));
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return !ProcFindByScript(kPrepItemsScript) && FindAtMenu() && MenuTakesKeys(); },
                "the main menu"));
  Idle(30);
  Tap(kKeyStart);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ProcFindByScript(kPlayerPhaseScript) != nullptr; }, "the first turn"));
  LogUnits("first turn");
  LogItems("first turn");
  driver_.State("turn " + std::to_string(gPlayState.turn) + " phase " + std::to_string(gPlayState.phase));
  ExpectMatchesGolden("screens", "prep_items_e2e.log", FoldSaveWrites(driver_.Text(true)));
}

// The world map's base menu for item management runs the Items screen as
// its unit picker; the sixth command is the sell screen, which sells the
// last item of a unit that carries one and goes straight back.
TEST_F(PrepItemsEndToEndTest, OnTheWorldMapTheSellScreenSellsALastItem) {
  constexpr int kSeller = 1;  // carries the weapon alone: 40 uses of 10, offered for 200
  constexpr int kSellList = 1;
  constexpr int kNodeChapter = 6;  // a chapter with a node of its own: the convoy is reachable there
  gPlayState.chapter = kNodeChapter;
  LoadUnitDefinitions(ConsoleAddress<const UnitDefinition>(armyList_));
  GetWorldMapState().flags |= kWorldMapActive;
  ASSERT_TRUE(ArrangeChapterNodeKind(kStoryNode));
  ASSERT_TRUE(CanAccessConvoy());
  SetPartyGold(kStartGold);
  Proc* controller = ProcSpawn(kPrepItemsE2eControllerScript, 1);
  driver_.Start();
  ASSERT_NE(StartGmapBaseMenu(kGmapBaseItems, controller), nullptr);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelGrid, "the picker"));
  driver_.State("seller " + Inventory(kSeller) + " gold " + std::to_string(GetPartyGold()));

  driver_.Note("sell the seller's last item");
  ASSERT_NO_FATAL_FAILURE(ChooseUnit(kSeller));
  RunCommand(kPrepItemsShop);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kSellScreenScript, kSellList, "the sell screen"));
  Tap(kKeyA);  // the prompt, on cancel
  Tap(kKeyLeft);
  Tap(kKeyA);  // sold: nothing is left, the screen leaves
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelCommands, "the command window"));
  driver_.State("seller " + Inventory(kSeller) + " gold " + std::to_string(GetPartyGold()));

  driver_.Note("leave the picker");
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitFor(kPrepItemsScript, kPrepItemsLabelGrid, "the grid"));
  Tap(kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil([] { return !IsGmapBaseMenuActive(); }, "the base menu's end"));
  driver_.State("base menu ended, controller held " + std::to_string(controller->holdCount));
  ExpectMatchesGolden("screens", "prep_items_world_map_e2e.log", driver_.Text(true));
}

}  // namespace
