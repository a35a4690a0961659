// The road's preparations in a real window: the program on the synthetic
// ROM of the main road, started at chapter 2 by its development start
// (KVD_WARP), whose opening leads into the preparations. Read from the
// window's pixels: the main menu names the chapter and its entries; Items
// shows the units and, for the recruit, her items and the six commands in
// their box, whole again after the partner choice of Trade, the hand on
// the row and in the column of each command it stands on, the party's
// gold under them with its icon inside the panel; Use shows the
// items' icons and each statistic's gauge in their colours, the chosen
// item's use description on lines of its own, and its question's hand
// beside No and then beside Yes; the bank's count reads
// whole beside its Give/Take hand; the armory greets with the buy-or-sell question over its stock and prices,
// buying the first weapon takes its price from the party's gold, and
// selling the recruit's promotion item adds its worth. The class choice
// a promotion opens shows nothing where the ROM's missing class-name font
// would stand; Pick Units lets the lord be left out, and the chapter then
// begins with its cursor on the unit left on the map.
#include <chrono>
#include <cmath>
#include <set>
#include <string>

#include "rules/convoy.h"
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

// The pixels of `colour` in a box of the console's picture, and their mean
// console column and line (-1 when none shows it).
struct RoadPrepInk {
  int count = 0;
  double column = -1, line = -1;
};
RoadPrepInk RoadPrepInkIn(const Picture& p, int left, int top, int right, int bottom, uint32_t colour) {
  RoadPrepInk ink;
  double columns = 0, lines = 0;
  for (int y = top * p.height / 160; y < bottom * p.height / 160; ++y)
    for (int x = left * p.width / 240; x < right * p.width / 240; ++x) {
      if (!Near(p.pixels[static_cast<size_t>(y) * p.width + x], colour)) continue;
      ++ink.count;
      columns += x * 240.0 / p.width;
      lines += y * 160.0 / p.height;
    }
  if (ink.count) ink.column = columns / ink.count, ink.line = lines / ink.count;
  return ink;
}

// The top of the line of words that holds `word`, or -1.
int RoadPrepLineOf(const Picture& p, const std::string& word) {
  for (const PictureTextLine& line : p.Text())
    if (line.text.find(word) != std::string::npos) return line.y;
  return -1;
}

// The road's item icons' ink, and its gauges' trough and own points.
constexpr uint32_t kRoadPrepIconInk = Shown(Rgb(12, 26, 30));
constexpr uint32_t kRoadPrepGaugeTrough = Shown(Rgb(3, 4, 10));
constexpr uint32_t kRoadPrepGaugeFill = Shown(Rgb(12, 28, 14));
constexpr uint32_t kRoadPrepGaugeEmpty = Shown(Rgb(7, 9, 19));
// The white of the words.
constexpr uint32_t kRoadPrepWordInk = Shown(Rgb(31, 31, 31));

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
  // The hand stands over the left part of the figure it chooses, the names'
  // lines left whole: the figure's ink (the recruit is not deployed: grey,
  // the colour of units that have acted) lies under the hand, on its line.
  {
    const double handColumn = SettledPlace(kHandColor, &Picture::ColumnOf);
    const Picture p = Capture();
    const int handLine = static_cast<int>(p.LineOf(kHandColor));
    const int from = static_cast<int>(handColumn) - 16;
    const RoadPrepInk figure = RoadPrepInkIn(p, from, handLine - 8, from + 48, handLine + 8, kActedColor);
    EXPECT_GT(figure.count, 0) << "the chosen unit's figure beside the hand";
    EXPECT_LT(std::abs(figure.column - handColumn), 12.0) << "the figure's ink under the hand's";
  }
  const auto commands = [](const Picture& p) {
    return std::all_of(std::begin(kRoadPrepCommands), std::end(kRoadPrepCommands),
                       [&](const char* command) { return p.Shows(command); });
  };
  const bool commandsShown = TapOnceUntil(XK_x, commands);
  Keep(Capture(), "items_commands");
  ASSERT_TRUE(commandsShown) << "the commands read " << Capture().TextShown() << Log();
  // The party's gold under the command box reads whole, its icon inside
  // the panel, whose last column ends at x 232: the screen's last column
  // (its dark border) shows one colour on the gold's lines.
  {
    const Picture p = Capture();
    const int goldLine = RoadPrepLineOf(p, RoadPrepGold(road_preparations_rom::kGold));
    EXPECT_GE(goldLine, 128) << "the gold under the command box; " << p.TextShown();
    std::set<uint32_t> border;
    for (int y = std::max(goldLine, 0) * p.height / 160; y < std::min(goldLine + 16, 160) * p.height / 160;
         ++y)
      for (int x = 232 * p.width / 240; x < p.width; ++x)
        border.insert(p.pixels[static_cast<size_t>(y) * p.width + x]);
    EXPECT_EQ(border.size(), 1u) << "the gold's icon on the panel's border";
  }

  // The commands stand in two columns of three rows (Trade List, Use Stow,
  // Store Arms): the hand is drawn on the row of the command it stands on
  // (the row named by its right column's word, which reads whole beside the
  // hand), in its column.
  const auto handOn = [&](const char* rowWord) {
    double line = -1, column = -1;
    const bool on = WaitForProgram(
        [&] {
          WaitForProgramFrames(0.05);
          const Picture p = Capture();
          const int top = RoadPrepLineOf(p, rowWord);
          line = SettledPlace(kHandColor, &Picture::LineOf);
          column = p.ColumnOf(kHandColor);
          return top >= 0 && line >= top - 4 && line <= top + 14;
        },
        4);
    EXPECT_TRUE(on) << "the hand on " << rowWord << "'s row stands at line " << line << "; the row at "
                    << RoadPrepLineOf(Capture(), rowWord) << "; " << Capture().TextShown();
    return column;
  };
  const double leftColumn = handOn("List");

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

  // The hand goes over the commands: Right to List, Down to Stow, Left to
  // Use.
  MoveMark(XK_Right, kHandColor, &Picture::ColumnOf, "the commands");
  EXPECT_GT(handOn("List"), leftColumn + 16) << "List, the right column";
  MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the commands");
  EXPECT_GT(handOn("Stow"), leftColumn + 16) << "Stow, the right column";
  MoveMark(XK_Left, kHandColor, &Picture::ColumnOf, "the commands");
  EXPECT_NEAR(handOn("Stow"), leftColumn, 4) << "Use, the left column";

  // A on Use: the recruit's stat page and her items. Each item's icon
  // shows its colours, not a black square, and each statistic's gauge its
  // trough and its points, the first (HP) filled in part.
  const auto iconShown = [](const Picture& p, int row) {
    return RoadPrepInkIn(p, 16, 72 + 16 * row, 32, 88 + 16 * row, kRoadPrepIconInk).count > 0;
  };
  // Each statistic's row of 16 pixels in one of two columns, its gauge
  // below it, ending under its value (its four tiles from a tile on, 4
  // pixels right).
  const auto gauge = [](const Picture& p, int stat, uint32_t colour) {
    const int left = ((stat < 4 ? 15 : 22) + 1) * 8;
    const int top = (6 + 2 * (stat % 4)) * 8;
    return RoadPrepInkIn(p, left, top, left + 40, top + 16, colour).count;
  };
  const auto gaugeShown = [&](const Picture& p, int stat) {
    return gauge(p, stat, kRoadPrepGaugeTrough) > 0 &&
           gauge(p, stat, kRoadPrepGaugeFill) + gauge(p, stat, kRoadPrepGaugeEmpty) > 0;
  };
  const auto useScreen = [&](const Picture& p) {
    bool all = gauge(p, 0, kRoadPrepGaugeFill) > 0;
    for (int row = 0; row < 4; ++row) all = all && iconShown(p, row);
    for (int stat = 0; stat < 8; ++stat) all = all && gaugeShown(p, stat);
    return all;
  };
  const bool useShown = TapOnceUntil(XK_x, useScreen, kLongWait / 4);
  Keep(Capture(), "use");
  if (!useShown) {
    const Picture p = Capture();
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(iconShown(p, row)) << "the icon of item " << row;
    EXPECT_GT(gauge(p, 0, kRoadPrepGaugeFill), 0) << "the HP gauge's points";
    for (int stat = 0; stat < 8; ++stat)
      EXPECT_TRUE(gaugeShown(p, stat)) << "the gauge of statistic " << stat;
    ADD_FAILURE() << "the Use screen: " << p.TextShown() << Log();
  }
  // The hand on the promotion item, its use description stands in a box of
  // its own below the statistics: each of its lines reads alone, not as the
  // end of the item row beside it ("Sword  40  a soldier").
  const auto descriptionAlone = [](const Picture& p) { return p.Reads("Promotes") && p.Reads("a soldier"); };
  EXPECT_TRUE(WaitForProgram([&] { return descriptionAlone(Capture()); }, 2))
      << "the use description on lines of its own; " << Capture().TextShown();

  // Down to the booster, A: the question, the hand on its words' row
  // beside No, the cancel, words on both sides of it; Left puts it beside
  // Yes, left of both words, and Right back. B leaves the question, B the
  // screen for the commands, the hand back on Use.
  MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the Use screen's items");
  const auto useIt = [](const Picture& p) { return p.Shows("Use it?") && p.Shows("Yes  No"); };
  const bool promptShown = TapOnceUntil(XK_x, useIt);
  Keep(Capture(), "use_prompt");
  ASSERT_TRUE(promptShown) << "the question: " << Capture().TextShown() << Log();
  // The question's hand once it has stopped on the words' row, with the
  // words' ink left and right of it; -1 when it never does. It glides to
  // its place and then wobbles up to 4 pixels sideways.
  struct PromptHand {
    double column = -1;
    int wordsLeft = 0, wordsRight = 0;
  };
  const auto promptHand = [&](double other) {
    PromptHand at;
    double last = -1, line = -1;
    const bool settled = WaitForProgram(
        [&] {
          WaitForProgramFrames(0.05);
          const Picture p = Capture();
          const int top = RoadPrepLineOf(p, "Yes  No");
          const RoadPrepInk hand = RoadPrepInkIn(p, 120, 96, 240, 160, kHandColor);
          line = hand.line;
          const bool still = std::abs(hand.column - last) < 5;
          last = hand.column;
          if (top < 0 || hand.count == 0 || line < top - 4 || line > top + 14 || !still ||
              std::abs(hand.column - other) < 16)
            return false;
          const int split = static_cast<int>(hand.column);
          at.column = hand.column;
          at.wordsLeft = RoadPrepInkIn(p, 120, top, split - 4, top + 12, kRoadPrepWordInk).count;
          at.wordsRight = RoadPrepInkIn(p, split + 4, top, 240, top + 12, kRoadPrepWordInk).count;
          return true;
        },
        4);
    EXPECT_TRUE(settled) << "the question's hand at line " << line << ", column " << last << "; the words at "
                         << RoadPrepLineOf(Capture(), "Yes  No");
    return at;
  };
  const PromptHand onNo = promptHand(-100);
  EXPECT_TRUE(onNo.wordsLeft > 0 && onNo.wordsRight > 0) << "the hand beside No, Yes left of it";
  BriefTap(XK_Left);
  const PromptHand onYes = promptHand(onNo.column);
  Keep(Capture(), "use_prompt_yes");
  EXPECT_LT(onYes.column, onNo.column - 16) << "the hand left of Yes";
  EXPECT_TRUE(onYes.wordsLeft == 0 && onYes.wordsRight > 0) << "the hand beside Yes, both words right of it";
  BriefTap(XK_Right);
  EXPECT_NEAR(promptHand(onYes.column).column, onNo.column, 5) << "the hand beside No again";
  ASSERT_TRUE(TapOnceUntil(XK_z, [](const Picture& p) { return !p.Shows("Use it?"); }))
      << "after B: " << Capture().TextShown() << Log();
  ASSERT_TRUE(TapOnceUntil(XK_z, commands)) << "the commands again: " << Capture().TextShown() << Log();

  // The armory is the last command, a row further down and in the right
  // column: the hand goes there, and A opens it with the question and the
  // stock.
  MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the commands");
  EXPECT_NEAR(handOn("Arms"), leftColumn, 4) << "Store, the left column";
  // Bank, there: its Give/Take menu opens at once with its hand, right of
  // the convoy's count, which reads whole beside it ("0/100", not "0/10")
  // with the hand on either entry.
  const auto giveOrTake = [](const Picture& p) { return p.Shows("Give or take?"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, giveOrTake, kLongWait / 4))
      << "the bank: " << Capture().TextShown() << Log();
  const std::string count = "/" + std::to_string(kConvoySize);
  const bool countBesideGive = WaitForProgram([&] { return Capture().Shows(count); }, 2);
  Keep(Capture(), "bank");
  EXPECT_TRUE(countBesideGive) << "the convoy's count, the hand on Give: " << Capture().TextShown();
  MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the bank's menu");
  const bool countBesideTake = Capture().Shows(count);
  Keep(Capture(), "bank_take");
  EXPECT_TRUE(countBesideTake) << "the convoy's count, the hand on Take: " << Capture().TextShown();
  ASSERT_TRUE(TapOnceUntil(XK_z, commands))
      << "the commands after the bank: " << Capture().TextShown() << Log();
  EXPECT_NEAR(handOn("Arms"), leftColumn, 4) << "Store, the left column, after the bank";
  MoveMark(XK_Right, kHandColor, &Picture::ColumnOf, "the commands");
  EXPECT_GT(handOn("Arms"), leftColumn + 16) << "Arms, the right column";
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

// The class choice that a promotion item opens from Use: B there withdraws
// the promotion, and the Use screen comes back, faded in, with the item
// still in the recruit's list; the booster used then shows its gain mark on
// the statistic it raises. Back on the main menu, Pick Units takes the lord
// out, and Start begins the chapter without him.
TEST_F(RoadPreparationsEndToEndTest, BOnTheClassChoiceLeadsBackToTheItemsToUse) {
  const std::string rom = WriteSyntheticRom();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartRoad(rom, {"KVD_WARP=2"}, true)) << Log();
  ASSERT_TRUE(ToChapterTwosPreparations()) << "no preparations; " << Capture().TextShown() << Log();
  ASSERT_TRUE(WaitForProgram([&] { return Capture().Shows("Pick Units"); }, kLongWait))
      << "the main menu reads " << Capture().TextShown() << Log();
  ASSERT_TRUE(WaitForProgram([&] { return Capture().LineOf(kHandColor) >= 0; }, kLongWait)) << "the hand";

  // Items, the recruit, the commands, and Use (below Trade).
  const double firstEntry = SettledPlace(kHandColor, &Picture::LineOf);
  ASSERT_TRUE(MoveMarkTo(kHandColor, firstEntry + 16)) << "the hand did not reach Items; " << Log();
  const auto itemsGrid = [](const Picture& p) {
    return p.Shows(road_preparations_rom::kRecruitName) && !p.Shows("Pick Units");
  };
  ASSERT_TRUE(TapOnceUntil(XK_x, itemsGrid, kLongWait / 2))
      << "Items reads " << Capture().TextShown() << Log();
  const auto onRecruit = [](const Picture& p) { return p.Shows(road_preparations_rom::kPromotionName); };
  for (int taps = 0; taps < 4 && !onRecruit(Capture()); ++taps) {
    BriefTap(XK_Right);
    WaitForProgram([&] { return onRecruit(Capture()); }, 2);
  }
  ASSERT_TRUE(onRecruit(Capture())) << "the recruit's items; Items reads " << Capture().TextShown() << Log();
  const auto commands = [](const Picture& p) { return p.Shows("List") && p.Shows("Stow"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, commands)) << "the commands read " << Capture().TextShown() << Log();
  MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the commands");
  // The Use screen: the items, and the HP gauge's points beside them,
  // which no other screen on the way shows.
  const auto useList = [](const Picture& p) {
    return p.Shows(road_preparations_rom::kPromotionName) && !p.Shows("Use it?") &&
           RoadPrepInkIn(p, 128, 48, 176, 64, kRoadPrepGaugeFill).count > 0;
  };
  ASSERT_TRUE(TapOnceUntil(XK_x, useList, kLongWait / 4)) << "Use reads " << Capture().TextShown() << Log();

  // A on the promotion item, the first; Left to Yes, A: the class choice.
  const auto useIt = [](const Picture& p) { return p.Shows("Use it?"); };
  ASSERT_TRUE(TapOnceUntil(XK_x, useIt)) << "the question: " << Capture().TextShown() << Log();
  MoveMark(XK_Left, kHandColor, &Picture::ColumnOf, "the question");
  const auto classChoice = [](const Picture& p) {
    return p.Shows(road_preparations_rom::kPromotedClassName) &&
           p.Shows(road_preparations_rom::kSecondPromotedClassName);
  };
  const bool choiceShown = TapOnceUntil(XK_x, classChoice, kLongWait / 2);
  Keep(Capture(), "class_choice");
  ASSERT_TRUE(choiceShown) << "the class choice: " << Capture().TextShown() << Log();
  // The road holds no font for the large class name: nothing stands where
  // it would, above the preview (right of the class list, down to line
  // 48), where sprite tiles that no font filled showed as white blocks.
  {
    int white = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until && white == 0) {
      const Picture p = Capture();
      white = RoadPrepInkIn(p, 104, 0, 240, 48, kRoadPrepWordInk).count;
      if (white) Keep(p, "class_choice_scraps");
    }
    EXPECT_EQ(white, 0) << "white where the class name would stand";
  }

  // B, once (a second B would leave the Use screen): the Use screen again,
  // its items readable.
  ASSERT_TRUE(TapOnceUntil(XK_z, [&](const Picture& p) { return !classChoice(p); }))
      << "B on the class choice: " << Capture().TextShown() << Log();
  const bool listAgain = WaitForProgram([&] { return useList(Capture()); }, kLongWait / 2);
  Keep(Capture(), "class_choice_withdrawn");
  ASSERT_TRUE(listAgain) << "after B on the class choice: " << Capture().TextShown() << Log();
  EXPECT_FALSE(Capture().Shows(road_preparations_rom::kPromotedClassName));

  // Down to the booster, A, Yes: "Str rose", and its gain mark, the rising
  // arrow in its flame colours, stands on the Str row (lines 56-71) beside
  // the raised value, not on the HP row above it, in every frame it shows.
  MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the Use screen's items");
  ASSERT_TRUE(TapOnceUntil(XK_x, useIt)) << "the booster's question: " << Capture().TextShown() << Log();
  MoveMark(XK_Left, kHandColor, &Picture::ColumnOf, "the question");
  ASSERT_TRUE(TapOnceUntil(XK_x, [](const Picture& p) { return p.Shows("Str rose"); }))
      << "the booster's result: " << Capture().TextShown() << Log();
  const auto flame = [](uint32_t pixel) {
    const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return red >= 240 && green >= 56 && green <= 140 && blue <= 16;
  };
  int frames = 0;
  double highest = 160, lowest = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    const Picture p = Capture();
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      if (!flame(p.pixels[i])) continue;
      const double line = static_cast<double>(i / static_cast<size_t>(p.width)) * 160.0 / p.height;
      highest = std::min(highest, line);
      lowest = std::max(lowest, line);
    }
    ++frames;
  }
  Keep(Capture(), "booster_gain");
  EXPECT_GE(lowest, 0) << "no gain mark over " << frames << " captures";
  EXPECT_GE(highest, 56) << "the gain mark reaches above the Str row";
  EXPECT_LT(lowest, 72) << "the gain mark reaches below the Str row";

  // Back to the main menu (B from the result, the commands and the grid),
  // Pick Units, the hand up to Ardan, the lord: A takes him out, which Pick
  // Units allows (no entry keeps him in), leaving Brisa alone. Start
  // begins the chapter without him: its first turn's cursor stands on the
  // one unit on the map, whole on the screen, which is drawn walking.
  const auto commandBox = [](const Picture& p) { return p.Shows("List") && p.Shows("Stow"); };
  ASSERT_TRUE(TapOnceUntil(XK_z, commandBox)) << "the commands: " << Capture().TextShown() << Log();
  ASSERT_TRUE(TapOnceUntil(XK_z, [&](const Picture& p) { return itemsGrid(p) && !commandBox(p); }))
      << "the grid: " << Capture().TextShown() << Log();
  ASSERT_TRUE(TapOnceUntil(
      XK_z, [](const Picture& p) { return p.Shows("Pick Units"); }, kLongWait / 4))
      << "the main menu: " << Capture().TextShown() << Log();
  ASSERT_TRUE(MoveMarkTo(kHandColor, firstEntry)) << "the hand did not reach Pick Units; " << Log();
  const auto picked = [](int deployed) {
    return [deployed](const Picture& p) { return p.Shows(std::to_string(deployed) + "/ 2"); };
  };
  ASSERT_TRUE(TapOnceUntil(XK_x, picked(2), kLongWait / 4))
      << "Pick Units: " << Capture().TextShown() << Log();
  // The hand comes back on the recruit, below Ardan; the panel names the
  // unit under it.
  const auto onArdan = [](const Picture& p) { return p.Reads(status_screens_rom::kCharacterNames[0]); };
  for (int taps = 0; taps < 4 && !onArdan(Capture()); ++taps) {
    BriefTap(XK_Up);
    WaitForProgram([&] { return onArdan(Capture()); }, 2);
  }
  ASSERT_TRUE(onArdan(Capture())) << "the hand on Ardan: " << Capture().TextShown() << Log();
  ASSERT_TRUE(TapOnceUntil(XK_x, picked(1))) << "Ardan not taken out: " << Capture().TextShown() << Log();
  Keep(Capture(), "lord_left_out");
  ASSERT_TRUE(TapOnceUntil(
      XK_z, [](const Picture& p) { return p.Shows("Pick Units"); }, kLongWait / 4))
      << "B did not leave Pick Units; " << Capture().TextShown() << Log();
  const auto onTheOneUnit = [](const Picture& p) {
    const Cells units = ArmyCells(p, kPlayerColor);
    return p.Count(kMapColor) > p.width * p.height / 2 && units.size() == 1 && WalkingUnitCells(p) == units &&
           CursorCells(p).count(*units.begin()) > 0;
  };
  ASSERT_TRUE(TapOnceUntil(
      XK_Return, [](const Picture& p) { return p.Count(kMapColor) > p.width * p.height / 2; }, kLongWait))
      << "Start did not begin the chapter; " << Capture().TextShown() << Log();
  const bool onUnit = WaitForProgram([&] { return onTheOneUnit(Capture()); }, kLongWait);
  Keep(Capture(), "lord_left_out_first_turn");
  EXPECT_TRUE(onUnit) << "the first turn's cursor on " << Describe(CursorCells(Capture())) << ", players on "
                      << Describe(ArmyCells(Capture(), kPlayerColor)) << ", walking "
                      << Describe(WalkingUnitCells(Capture())) << Log();

  EXPECT_EQ(CloseAndWait(window_), 0) << Log();
}

}  // namespace
