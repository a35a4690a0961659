// The arena on the road's map, for one walk only: the keeper's words, the
// combatants window's words, the classes the arena draws a sword fighter's
// opponent from (the road's foot soldier renamed, with or without its
// battle pictures, so that the duel is shown in the battle scene or on the
// map), the opponent's name, the swords the arena may hand the opponent,
// the keeper's backdrop, and the arena cell's name and battle platform.
// The road's maps keep their plain and forest cells; the walk turns a cell
// into an arena while it plays, so that the road's own runs stay as they
// are. (The shop's window picture and the gold label stay empty, as in the
// road's shops.) No data of any real cartridge is used.
#pragma once

class RulesRom;

namespace road_arena {

constexpr int kArenaTerrain = 8;     // the cell kind that offers a unit the arena
constexpr int kArenaCommand = 0x62;  // the action menu's Arena
constexpr const char* kGreeting = "Welcome, fighter.";
constexpr const char* kBetQuestion = "Bet";
constexpr const char* kDeclined = "Then not.";
constexpr const char* kBetPaid = "Bet taken.";
constexpr const char* kDuelStart = "Fight!";
constexpr const char* kOpponentName = "Rival";
constexpr const char* kOpponentClassName = "Fencer";
constexpr const char* kWon = "You won";

// Where the duel is shown: the opponents' classes have the road's foot
// soldier's battle pictures, or none.
enum class Duel { kInTheBattleScene, kOnTheMap };
void PutArena(RulesRom& rom, Duel duel);

}  // namespace road_arena
