// The arena on the road's map, for one walk only: the keeper's words, the
// combatants window's words, the classes the arena draws a sword fighter's
// opponent from (the road's foot soldier renamed, without battle pictures,
// so that the duel is shown on the map), the opponent's name, the swords
// the arena may hand the opponent, the keeper's backdrop, the shop's
// window picture and the gold label. The road's maps keep their plain and
// forest cells; the walk turns one cell into an arena while it plays, so
// that the road's own runs stay as they are. No data of any real cartridge
// is used.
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

void PutArena(RulesRom& rom);

}  // namespace road_arena
