// The main road's preparations before chapter 2, of the tests' own making:
// a recruit who joins there (more units than the chapter deploys, so that
// Pick Units has a choice to offer), a stat booster and a promotion item
// with the promoted class they lead to, goods to buy and sell, the
// armory's stock, gold, and the words and pictures of the preparation
// screens. Nothing of it comes from a game.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "tests/harness/event_script.h"
#include "tests/harness/rules_rom.h"

namespace road_preparations_rom {

// The recruit: a level-10 squire carrying the booster, the promotion item
// and goods to sell.
constexpr int kRecruit = 5;
constexpr const char* kRecruitName = "Delia";
constexpr int kRecruitLevel = 10;

// The items. The booster and the promotion item are kinds the program gives
// their effect; the goods are kinds of the road's own.
constexpr int kBooster = 92;     // adds to power
constexpr int kPromotion = 100;  // promotes the foot soldiers
constexpr int kRope = 0x40;
constexpr int kLamp = 0x41;
constexpr const char* kBoosterName = "Might Drop";
constexpr const char* kPromotionName = "Crest";
constexpr const char* kRopeName = "Rope";
constexpr const char* kLampName = "Lamp";
// What the shops ask: the promotion item's one use, and the rope's uses at
// so much each. They buy back at half.
constexpr int kPromotionPrice = 1500;
constexpr int kRopeUses = 3;
constexpr int kRopeCostPerUse = 50;

// The recruit's class, a soldier of the foot soldiers' pictures whom the
// promotion item offers two classes to choose from.
constexpr int kRecruitClass = 5;
constexpr const char* kRecruitClassName = "Squire";
// The two classes the promotion item leads to from the recruit's class,
// in the order the class choice lists them.
constexpr int kPromotedClass = 7;
constexpr const char* kPromotedClassName = "Captain";
constexpr const char* kPromotedClassAbout = "A soldier who leads";
constexpr int kSecondPromotedClass = 53;
constexpr const char* kSecondPromotedClassName = "Warden";
constexpr const char* kSecondPromotedClassAbout = "A soldier who guards";

// The party's gold when the preparations begin.
constexpr int kGold = 3000;

// The Items screen's six commands in the preparations, in command order
// (two columns of three rows). The right column's hand stands 24 pixels
// after the left column's first letter: four letters at most.
constexpr const char* kItemsCommandWords[] = {"Swap", "List", "Use", "Stow", "Bank", "Arms"};

// The item lists' tabs by their weapon types: swords, lances, axes, bows,
// staves (mending), fire, light, dark and the other items; and the strip
// they make, as it reads.
constexpr const char* kItemTabLetters[9] = {"S", "L", "A", "B", "M", "F", "W", "D", "I"};
constexpr const char* kItemTabStrip = "S L A B M F W D I";

// The words of the preparation screens (the Items screen's commands, the
// screens' titles and prompts, the shopkeeper's lines, the item-use
// screen's labels and results), the pictures they are drawn with, the
// recruit, the items, the promoted class (drawn and moving as `footClass`,
// the class of the road's units, whose sheet is in place) and `chapter`'s
// number and title. Before the ROM is installed.
void PutPreparationsContent(RulesRom& rom, int footClass, int chapter);

// The gold indicator beside the Items screen's gold: the word "Gold" in the
// readable font's ink, with its colours. Part of the content above.
void PutGoldIndicator(RomBuilder& rom);

// The permanent event flag the opening raises with its gold. A game saved
// in the preparations holds it, and a load of that game, whose opening leads
// into the preparations again, finds the gold given already. It lies clear
// of the flags the game itself reads: the guide's listing (179), its
// entries' unlock flags (180 to 235) and read flags (240 to 295); one of
// those would list an entry the road never gave words.
constexpr int kGoldGivenFlag = 170;

// What chapter 2's opening does after its units are in: the recruit joins,
// the party receives `gold` unless `kGoldGivenFlag` says it has, then `more`
// adds its commands (a road of more units lets them join there, after the
// recruit), and the preparations begin.
void AddPreparationsToOpening(EventScript& opening, RomBuilder& rom, int gold = kGold,
                              const std::function<void(EventScript&, RomBuilder&)>& more = {});

// The chapter's player-unit list: one deployment tile for each player unit
// among `tiles` (x, y), so that the units the chapter loads stand where it
// loads them.
uint32_t PlaceDeploymentList(RomBuilder& rom, std::span<const std::pair<int, int>> tiles);

}  // namespace road_preparations_rom
