// What the full road's data holds at its limits, for the tests that read
// it on the screens and for the saves written for it: the party that joins
// in chapter 2, the numbers at their most digits, and saves of the full
// road's game (a cleared game with every extra at its limit, the bonus
// items, the arena's teams) and the convoy and map states the ROM alone
// cannot start a chapter with.
// No data of any real cartridge is used.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/harness/main_road_rom.h"

class SaveImageBuilder;

namespace full_road {

// The characters who join after the recruit in chapter 2's opening: a
// party of the road's three and these, more than Pick Units and the unit
// list show at once. Each supports the next seven round the party and has
// a conversation with the next; their stats stand at their classes' caps,
// their weapon ranks at the top.
constexpr int kFirstJoiner = 9;  // past the characters other screens' rows add (6 to 8)
constexpr int kJoinerCount = 24;
constexpr int kJoinerEnd = kFirstJoiner + kJoinerCount - 1;
constexpr int kJoinerLevel = 20;
// Names as wide as a list's five tiles leave (40 pixels of the readable
// font's widest letters); the fifth joiner's is widened to a translation's,
// wider than that room.
inline constexpr const char* kJoinerNames[kJoinerCount] = {
    "Hemwald", "Gemwald", "Wendmal", "Sawmeld", "Mawbeln", "Bowland", "Hawlund", "Mowbeal",
    "Wynmald", "Gaswold", "Haldwen", "Wigmund", "Ealmund", "Sigmund", "Holmwen", "Welmond",
    "Dunwelm", "Anselmo", "Oswalde", "Godwald", "Baldwen", "Maudlyn", "Swanhel", "Almaden",
};
constexpr int kWidestJoiner = kFirstJoiner + 4;
constexpr int kRingBearer = 2;  // the third joiner carries a ring
// The joiners' classes go round four: the foot soldiers, the squires, and
// the two promoted classes, drawn as the larger map figures. Of each four
// joiners the third stands 16 x 32, the fourth 32 x 32.
constexpr int kTallFigureJoiner = 2;
constexpr int kWideFigureJoiner = 3;
// The bonus items go to the two lords alone (characters 1 and 15) or the
// convoy: on the full road the second is the seventh joiner.
constexpr int kSecondLord = 15;
static_assert(kSecondLord >= kFirstJoiner && kSecondLord < kFirstJoiner + kJoinerCount);

// Chapter 2 deploys twelve of the party (Pick Units counts in two digits),
// and twelve more foes stand along the map's top row, keeping their places
// and striking only at a unit beside them: fourteen foes, so the chapter
// status counts them in two digits. The main road's win of chapter 2 (its
// two foes routed) does not end the full road's chapter: Dorn's fall does,
// the chapter's commander.
constexpr int kDeployed = 12;
// Chapter 2's goal as its chapter status and the map's goal window read
// it: within the window's 64-pixel line.
constexpr const char* kChapterTwoGoal = "Defeat Dorn";
constexpr int kFirstFoe = kJoinerEnd + 1;
constexpr int kFoeCount = 12;
constexpr int kFoeLevel = 5;

// Every weapon's, staff's and usable item's uses at two digits, and a use's
// price so that a weapon's price reaches five digits.
constexpr int kMostUses = 99;
constexpr int kCostPerUse = 999;
// Weapons of the types the road's own leave out (bows and the three kinds of
// magic), so that every tab of the item lists has items to hold.
constexpr int kBow = 45;
constexpr int kAnima = 53;
constexpr int kLight = 59;
constexpr int kDark = 63;

// Weapons of each kind past the road's own, made from the road's weapon of
// their type. On the full road every item draws an icon of its own, and
// the party carries these: more distinct icons than the 32 the screens'
// icon cache holds, in the units' items, the convoy's tabs and the lists
// that show them all.
// The swords are the most: with the road's own, more than the icon cache
// holds in their tab alone (kinds from 200 on, which no rule knows).
inline constexpr int kMoreSwords[] = {5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,
                                      17,  18,  19,  200, 201, 202, 203, 204, 205, 206, 207, 208,
                                      209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219};
inline constexpr int kMoreLances[] = {24, 25, 26, 27, 28, 29, 30};
inline constexpr int kMoreAxes[] = {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};
inline constexpr int kMoreBows[] = {47, 48, 49, 50, 51, 52};
// The joiners from this one on carry a bow of their own as a fifth item,
// one each; the joiners before them keep their fifth slot free.
constexpr int kFirstBowJoiner = 12;
// Joiner n's items (0 past the last): a sword, a lance and an axe (the
// ring bearer's ring in its place) of the kinds above in turn, a
// vulnerary, and for six of the joiners a bow.
struct JoinerKit {
  int items[5];
};
JoinerKit JoinerItems(int n);

// Chapter 2's map at its limits: a joiner of the foot soldiers, every stat
// at its class's cap, carries the joiner after him, so that his skill and
// speed show halved at two digits (10).
constexpr int kCarrier = kWidestJoiner;
constexpr int kCarried = kWidestJoiner + 1;

// The gold chapter 2's opening gives: six digits, the most the party holds.
constexpr int kFullGold = 999999;
// Chapter 2's map lies under fog.
constexpr int kFogVision = 3;
// The play clock's hours in the full road's games, at their most digits.
constexpr int kFullPlayHours = 999;

// Chapter 2's map holds a breakable wall two cells above Ardan's start
// (he strikes it from the cell between), its hit points at two digits;
// broken, it turns to plain ground (its map change).
constexpr int kWallX = 4;
constexpr int kWallY = 2;
constexpr int kWallHp = 99;
constexpr int kWallChange = 1;
// The unit the full map's state poisons: the first joiner, deployed on the
// map's left edge; the poison lasts turns enough for the phases a walk
// passes.
constexpr int kPoisoned = kFirstJoiner;
constexpr int kPoisonTurns = 5;

// Chapter 2's opening of the full road: its gold, its joiners and foes.
main_road::OpeningChanges FullRoadOpening();

// A finished game of the full road in the save memory (the full road's ROM
// installed): slot 0 at chapter 2 with the whole party, gold at 999,999 and
// the play clock at 999 hours and 58 minutes, a header marking a cleared game, every
// character seen and every conversation viewed (more than the support
// viewer's list shows), every song heard.
void PutFullClearedGame(SaveImageBuilder& image);
// After the cleared game: a second game whose records take bonus items, and
// all sixteen waiting (more than the list shows), each labelled as wide as
// its label allows.
void PutFullBonusItems(SaveImageBuilder& image);
// The cleared game's party and gold again in slot 2, chapter 2 ahead, its
// convoy full in every tab.
void PutFullStockedGame();
// The link arena's ten team slots filled (more than its list shows), each
// team of five at their limits with a name as long as the name entry
// gives, in its widest letters. The arena's save block is set up from the
// game's own words: call it with the game running (e.g. while the extras
// wait).
// The rankings too: ten rows of nine-letter names and four-digit scores.
void PutFullArenaTeams();
// The practice battles' kept team (arena_records::PutPracticeTeam's, in
// the arena's first slot) named with the name entry's nine letters, in its
// widest; `withHealer`: and given a healer who carries a staff alone, so
// that a computer team of it is left with only the healer once its fighter
// falls.
void PutFullPracticeTeam(bool withHealer);

// The save memory's image of the full road's saves, the full road's ROM
// installed first: the cleared game (slot 0), the game with the sixteen
// gifts waiting (slot 1), the cleared game's party again with the convoy
// full in every tab (slot 2), and the arena's ten teams and rankings.
std::vector<uint8_t> FullSaveImage();

// With chapter 2's map in play: the convoy full in every tab, the first
// unit carrying the second, every deployed unit's experience at 99, the
// first joiner poisoned, the turn at its most (999) and the play clock as in
// the cleared game.
void FillFullConvoy();
void FillFullMap();
// With chapter 2's map in play and the map lists' units placed
// (tests/harness/road_map_lists.h): the thief silenced (he steals and
// strikes, no staff) and the dancer poisoned (she dances and heals), each
// with turns left.
void PutStatusesWithTurnsLeft();
// With chapter 2's map in play, the lord not carrying: the lord carried by
// the last player unit on the map in slot order, standing on its tile, with
// other player units on the map before it; the unit grid and the map's
// figures refreshed, as the rescue action leaves them.
void CarryTheLord();

}  // namespace full_road
