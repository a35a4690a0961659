// The road's preparations in a real window: the program on the synthetic
// ROM of the main road, started at chapter 2 by its development start
// (KVD_WARP), whose opening leads into the preparations. Read from the
// window's pixels: the main menu names the chapter and its entries; Items
// shows the units and, for the recruit, her items and the six commands in
// their box, whole again after the partner choice of Trade; the
// armory greets with the buy-or-sell question over its stock and prices,
// buying the first weapon takes its price from the party's gold, and
// selling the recruit's promotion item adds its worth.
#include <string>

#include "tests/e2e/road_window.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_preparations_rom.h"

namespace {

using RoadPreparationsEndToEndTest = RoadWindowTest;

// The preparations' words, as the road's ROM gives them.
constexpr const char* kRoadPrepMenuEntries[] = {"Pick Units", "Items", "Supports", "Map", "Save"};
// The commands that read whole beside the header's window.
constexpr const char* kRoadPrepCommands[] = {"List", "Stow", "Arms"};
constexpr const char* kRoadPrepFirstWeapon = "Sword";
// The inside of the Items screen's sprite boxes: the body colour of the
// frame sprites' palette (window colour 3's).
constexpr uint32_t kRoadPrepBoxFill =
    Shown(Rgb(kReadableWindowBodies[3][0], kReadableWindowBodies[3][1], kReadableWindowBodies[3][2]));
// The armory's first weapon, the road's sword: its uses at their worth each,
// half as much again while the preparations run.
constexpr int kRoadPrepSwordPrice = road_battle::kWeaponUses * road_battle::kCostPerUse * 3 / 2;

// The promotion item's worth when sold: half its price.
constexpr int kRoadPrepCrestWorth = road_preparations_rom::kPromotionPrice / 2;

std::string RoadPrepGold(int gold) { return std::to_string(gold) + "G"; }

TEST_F(RoadPreparationsEndToEndTest, TheMainMenuItemsAndTheArmoryReadAndTheArmorySells) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartRoad(rom, {"KVD_WARP=2"}, true)) << Log();

  // A on the slot starts the game at chapter 2: its opening brings the
  // units in and gives the party its gold, and the preparations' main menu
  // names the chapter and its entries, the hand on the first.
  ASSERT_TRUE(ToChapterTwosPreparations()) << "no preparations; " << Capture().TextShown() << Log();
  const auto mainMenu = [](const Picture& p) {
    return std::all_of(std::begin(kRoadPrepMenuEntries), std::end(kRoadPrepMenuEntries),
                       [&](const char* entry) { return p.Shows(entry); });
  };
  const bool menuShown = WaitForProgram([&] { return mainMenu(Capture()); }, kLongWait);
  Keep(Capture(), "preparations_menu");
  ASSERT_TRUE(menuShown) << "the preparations' main menu reads " << Capture().TextShown() << Log();
  // The words read while the screen still fades in; the hand's colour is
  // its own once the fade has ended.
  EXPECT_TRUE(WaitForProgram([&] { return Capture().LineOf(kHandColor) >= 0; }, kLongWait))
      << "the main menu's hand";

  // Items, the second entry: the grid of the units, the recruit among them.
  const double firstEntry = SettledPlace(kHandColor, &Picture::LineOf);
  ASSERT_TRUE(MoveMarkTo(kHandColor, firstEntry + 16)) << "the hand did not reach Items; " << Log();
  const auto itemsGrid = [](const Picture& p) {
    return p.Shows(status_screens_rom::kCharacterNames[0]) && p.Shows(road_preparations_rom::kRecruitName) &&
           !p.Shows("Pick Units");
  };
  const bool itemsShown = TapOnceUntil(XK_x, itemsGrid, kLongWait / 2);
  Keep(Capture(), "items");
  ASSERT_TRUE(itemsShown) << "Items reads " << Capture().TextShown() << Log();

  // Right until the panel shows the recruit's items (her first is the
  // promotion item), then A: her panel and the six commands.
  const auto onRecruit = [](const Picture& p) { return p.Shows(road_preparations_rom::kPromotionName); };
  for (int taps = 0; taps < 4 && !onRecruit(Capture()); ++taps) {
    BriefTap(XK_Right);
    WaitForProgram([&] { return onRecruit(Capture()); }, 2);
  }
  ASSERT_TRUE(onRecruit(Capture())) << "the recruit's items; Items reads " << Capture().TextShown() << Log();
  const auto commands = [](const Picture& p) {
    return std::all_of(std::begin(kRoadPrepCommands), std::end(kRoadPrepCommands),
                       [&](const char* command) { return p.Shows(command); });
  };
  const bool commandsShown = TapOnceUntil(XK_x, commands);
  Keep(Capture(), "items_commands");
  ASSERT_TRUE(commandsShown) << "the commands read " << Capture().TextShown() << Log();

  // Trade, the first command: the partner choice shows the partner's face
  // and no command box; B brings the commands back in their whole box.
  const double boxFill = Capture().ConsolePixels(kRoadPrepBoxFill);
  EXPECT_GT(boxFill, 40 * 24) << "the command box's inside";
  const auto partnerChoice = [](const Picture& p) { return !p.Shows("Stow"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, partnerChoice)) << "the partner choice: " << Capture().TextShown() << Log();
  Keep(Capture(), "items_partner");
  const auto boxAgain = [&](const Picture& p) {
    return commands(p) && p.ConsolePixels(kRoadPrepBoxFill) > boxFill * 0.9;
  };
  const bool boxShown = TapOnceUntil(XK_z, boxAgain);
  Keep(Capture(), "items_commands_again");
  ASSERT_TRUE(boxShown) << "the commands' box after the partner choice: "
                        << Capture().ConsolePixels(kRoadPrepBoxFill) << " of " << boxFill << " pixels; "
                        << Capture().TextShown() << Log();

  // The armory is the last command, two rows down and in the right column:
  // the hand goes there, and A opens it with the question and the stock.
  const double commandLine = SettledPlace(kHandColor, &Picture::LineOf);
  const double commandColumn = SettledPlace(kHandColor, &Picture::ColumnOf);
  ASSERT_TRUE(MoveMarkTo(kHandColor, commandLine + 32)) << "the hand did not reach the last row; " << Log();
  MoveMark(XK_Right, kHandColor, &Picture::ColumnOf, "the commands");
  EXPECT_GT(SettledPlace(kHandColor, &Picture::ColumnOf), commandColumn + 16) << "the right column";
  const auto armory = [](const Picture& p) {
    return p.Shows("Buy or sell?") && p.Shows(kRoadPrepFirstWeapon) &&
           p.Shows(std::to_string(kRoadPrepSwordPrice));
  };
  const bool armoryShown = TapOnceUntil(XK_x, armory, kLongWait / 2);
  Keep(Capture(), "armory");
  ASSERT_TRUE(armoryShown) << "the armory reads " << Capture().TextShown() << Log();
  EXPECT_TRUE(WaitForProgram([&] { return Capture().Shows(RoadPrepGold(road_preparations_rom::kGold)); }, 2))
      << "the party's gold; " << Capture().TextShown();

  // A takes Buy; A on the first weapon asks its price; A says yes: the
  // keeper thanks, and the gold is the less by the price.
  const auto whatToBuy = [](const Picture& p) { return p.Shows("What to buy?"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, whatToBuy)) << "after Buy: " << Capture().TextShown() << Log();
  const auto price = [](const Picture& p) {
    return p.Shows("For " + std::to_string(kRoadPrepSwordPrice) + " gold?");
  };
  ASSERT_TRUE(TapOnceUntil(XK_x, price)) << "the price question: " << Capture().TextShown() << Log();
  Keep(Capture(), "armory_price");
  const std::string left = RoadPrepGold(road_preparations_rom::kGold - kRoadPrepSwordPrice);
  const auto bought = [&](const Picture& p) { return p.Shows("Thank you.") && p.Shows(left); };
  const bool sold = TapOnceUntil(XK_x, bought);
  Keep(Capture(), "armory_bought");
  ASSERT_TRUE(sold) << "after yes: " << Capture().TextShown() << Log();

  // B leaves the stock for the question again ("Anything else?"), and
  // Right takes Sell, whose list shows the recruit's items at
  // their sale prices, the promotion item first; A on it, A on yes: the
  // gold grows by its price.
  const std::string crestWorth = std::to_string(kRoadPrepCrestWorth);
  const auto sellList = [&](const Picture& p) {
    return p.Shows("Anything else?") && p.Shows(road_preparations_rom::kPromotionName) && p.Shows(crestWorth);
  };
  const auto anythingElse = [](const Picture& p) { return p.Shows("Anything else?"); };
  ASSERT_TRUE(TapOnceUntil(XK_z, anythingElse)) << "after B: " << Capture().TextShown() << Log();
  ASSERT_TRUE(TapOnceUntil(XK_Right, sellList)) << "the sell list: " << Capture().TextShown() << Log();
  const auto whatToSell = [](const Picture& p) { return p.Shows("What to sell?"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, whatToSell)) << "after Sell: " << Capture().TextShown() << Log();
  const auto offer = [&](const Picture& p) { return p.Shows("For " + crestWorth + " gold?"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, offer)) << "the offer: " << Capture().TextShown() << Log();
  const std::string richer =
      RoadPrepGold(road_preparations_rom::kGold - kRoadPrepSwordPrice + kRoadPrepCrestWorth);
  const auto soldCrest = [&](const Picture& p) { return p.Shows("Thank you.") && p.Shows(richer); };
  const bool crestSold = TapOnceUntil(XK_x, soldCrest);
  Keep(Capture(), "armory_sold");
  ASSERT_TRUE(crestSold) << "after yes: " << Capture().TextShown() << Log();

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

}  // namespace
