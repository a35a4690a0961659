// The arena duel's shared record: the visiting unit, its generated opponent,
// their weapons and the fighting distance. The arena screen, the battle
// set-up and the battle scene all read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/unit_table.h"

struct ArenaState {
  MapUnit* unit;      // the visiting unit
  MapUnit* opponent;  // always `opponentRecord`
  uint16_t wager;
  uint8_t matchState;  // 0 undecided, 1 opponent defeated, 2 unit defeated, 4 the player yielded
  uint8_t setUpMark;   // 1 once set up
  uint8_t distance;    // 2 when either weapon type is 3, else 1
  uint8_t unitWeaponType;
  uint8_t opponentWeaponType;
  uint8_t unitClass;
  uint8_t opponentClass;
  uint8_t unitLevel;
  uint8_t opponentLevel;
  uint8_t unitUsesMagic;
  uint8_t opponentUsesMagic;
  uint8_t unused1D;
  uint16_t unitScore;
  uint16_t opponentScore;
  uint16_t unitWeapon;  // item values
  uint16_t opponentWeapon;
  uint8_t unused26[2];
  MapUnit opponentRecord;  // id 0x80, character 253
};
static_assert(sizeof(ArenaState) == 128);
static_assert(offsetof(ArenaState, opponent) == 0x08);
static_assert(offsetof(ArenaState, wager) == 0x10);
static_assert(offsetof(ArenaState, distance) == 0x14);
static_assert(offsetof(ArenaState, unitScore) == 0x1E);
static_assert(offsetof(ArenaState, unitWeapon) == 0x22);
static_assert(offsetof(ArenaState, opponentWeapon) == 0x24);
static_assert(offsetof(ArenaState, opponentRecord) == 0x28);

extern ArenaState gArenaState;

constexpr int kArenaOpponentId = 0x80;
constexpr int kArenaOpponentCharacter = 253;
constexpr uint8_t kArenaNoWeaponType = 0xFF;

// The program's arena tables. Each list is read up to its end mark.
constexpr int kArenaWeaponTypes = 8;
extern const uint8_t kArenaWeaponKinds[kArenaWeaponTypes];  // by weapon type; 0 none
constexpr int kArenaUpgradeBytes = 26;
extern const uint8_t kArenaWeaponUpgrades[kArenaUpgradeBytes];  // 0 keeps, 255 ends
constexpr int kArenaClassListCount = 3;
constexpr int kArenaClassListBytes = 40;
// Opponent classes for weapon types 0-2, 3 and 5-7; 0 ends each.
extern const uint8_t kArenaClassLists[kArenaClassListCount][kArenaClassListBytes];

// Arena entry: the random state is parked in the action record first, so a
// suspend in the middle of the duel can rebuild the same opponent.
void PrepareArenaOpponent(MapUnit* unit);
// Resuming a duel: the same opponent again, then the suspend's own state.
void PrepareArenaMatch(MapUnit* unit);
// Generates the opponent for the visiting unit and fills the record.
void SetupArenaOpponent(MapUnit* unit);
// After each exchange of a duel that goes on.
void RunArenaBattleRound();
bool CanUnitFightInArena(const MapUnit* unit);
int GetArenaValue();  // the wager
int GetArenaMatchState();
void SetArenaMatchState(int state);

// The steps of the set-up, for the arena screen and the tests.
int ArenaWeaponTypeOfRanks(const uint8_t* ranks);  // 0..7 but never 4; 0xFF without ranks
int ChooseArenaClass(const MapUnit* unit, int weaponType);
void CreateArenaOpponent(int klass, int level);
int ArenaScore(const MapUnit* unit, bool otherUsesMagic);
bool BalanceArenaScores();
bool BalanceArenaDamage();
int UpgradeArenaWeapon(int item);                  // the next weapon of the sequence, or the same
int ArenaWager(int unitScore, int opponentScore);  // at least 1
