// The computer players' attack choice: every target, weapon and tile is
// forecast and scored, and the best is recorded.
#pragma once

#include <cstdint>

#include "mapplay/ai/ai_scripts.h"

struct MapUnit;

// One candidate: where to stand, whom to hit and with what.
struct AiAttackOption {
  uint8_t x;
  uint8_t y;
  uint8_t target;
  uint16_t slot;  // 0xFFFF: the ballista under the tile
  uint32_t score;
};

constexpr uint16_t kAiBallistaSlot = 0xFFFF;
constexpr int kAiWeightRowCount = 32;
constexpr int kAiWeightColumns = 17;

// One weight row per WeightRow value: damage, target's HP, nearby allies,
// class group, turn, counter damage, threat, own HP, then nine class-group
// values. No class is listed in a group, so the class term reads the byte
// after the row.
extern const uint8_t kAiWeightRows[kAiWeightRowCount][kAiWeightColumns];
constexpr int kAiClassGroupCount = 9;
// Nine lists of class ids, each ended by 0. All are empty.
extern const uint8_t kAiClassGroups[kAiClassGroupCount][1];
int AiClassGroupOf(int klass);  // the first list holding it; 9 when none does
int AiClassGroupValue(int row, int klass);

// What the score reads of the two forecast units and the map.
struct AiScoreTerms {
  int row;
  int targetHp;
  int damage;  // attacker's attack - target's defence
  int hit;     // attacker's hit chance
  bool targetHasWeapon;
  int counterDamage;  // target's attack - attacker's defence
  int counterHit;
  int attackerHp;
  int support;  // weights of the allied cells around the attacker
  int threat;   // threat at the attacker's tile
  int turn;
  int targetClass;
};
uint32_t AiComputeAttackScore(const AiScoreTerms& terms);

bool AiAttackBest(AiUnitFilter filter);  // records kind 1, or 3 for a steal
bool AiPickWeaponAttackTile(AiAttackOption* option);
bool AiPickBallistaTile(AiAttackOption* option, int ballistaKind);
void AiScoreAttack(AiAttackOption* option);
bool AiEvaluateTargetOption(AiAttackOption* option);
bool AiTrySteal();
bool AiBestBallistaOption(AiUnitFilter filter, AiAttackOption* option);
bool AiBestObjectAttackTile(int x, int y, int* outX, int* outY, int* outSlot);
bool AiUnitCanReachWith(const MapUnit* unit, const MapUnit* target, int item);
bool AiUnitsCanMeetWith(const MapUnit* unit, const MapUnit* other, int item);

// Shared with the goals: the 24 cells at distance 1..3.
struct AiCell {
  int8_t dx;
  int8_t dy;
};
extern const AiCell kAiNearCells[24];
