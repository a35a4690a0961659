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

// Generates the opponent for the visiting unit.
void SetupArenaOpponent(MapUnit* unit);
