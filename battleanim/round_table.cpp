#include "battleanim/round_table.h"

#include "battleanim/battle_anim_setup.h"

void BuildBattleRoundTypes() {
  for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
}

uint16_t GetRoundDescKind(int index) {
  if (index < 0 || index >= kRoundTableSize) return kRoundNone;
  const uint16_t entry = gBattleAnimSetup.rounds[index];
  return entry == kRoundNone ? kRoundNone : entry & kRoundModeMask;
}

uint16_t GetRoundDescFlags(int index) {
  if (index < 0 || index >= kRoundTableSize) return 0;
  const uint16_t entry = gBattleAnimSetup.rounds[index];
  return entry == kRoundNone ? 0 : entry & ~kRoundModeMask;
}

uint16_t GetRoundKind(const AnimInstance*) { return kRoundNone; }
uint16_t GetRoundKindOtherSide(const AnimInstance*) { return kRoundNone; }
uint16_t GetRoundKindOpponentPrev(const AnimInstance*) { return kRoundNone; }

int GetRoundHpValue(int index) {
  if (index < 0 || index >= kRoundHpSize) return 0xFF;
  return gBattleAnimSetup.roundHp[index] & 0xFF;
}

int GetRoundHpOutcome(const AnimInstance*) { return kHpUnchanged; }

bool IsMissRoundKind(int kind) { return (kind & ~1) == 4; }

bool SideHasAttackRound(int) { return false; }

bool IsSpecialWeaponItem(int) { return false; }
