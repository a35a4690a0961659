/*
 * Turns the list of strikes into what the battle animation plays: a mode for each side in each
 * round, and the HP values each side passes through. Both tables interleave the sides, left at
 * even and right at odd indices. The round table advances with every strike, the HP table only
 * when that side's HP takes a step, so the two need separate counters. The setup's units, gauge
 * and distance mode must be filled before the tables are built, and the queries read the result
 * from the shared setup.
 */
#include "battleanim/round_table.h"

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "data/round_mode_tables.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/unit_table.h"

namespace {

// Weapons shown with the middle-distance animation even next to the target.
bool IsMiddleDistanceWeapon(int weapon) {
  const int item = ItemIndexOf(weapon);
  return item == 17 || item == 40 || item == 41 || item == 44;
}

// Picks the column of the mode tables. Only the near distance can be changed, to 1; a missing unit
// keeps the given distance.
int RoundBaseKind(const BattleUnit* unit, int distance) {
  if (distance == kDistanceNear && unit && IsMiddleDistanceWeapon(unit->weaponBefore)) return 1;
  return distance;
}

bool BattleUnitUsesMagic(const BattleUnit* unit) { return unit && UnitUsesMagic(&unit->unit); }

void SetRoundHp(int index, int value) {
  // A write outside the table is dropped, so a long strike list cannot run past its end.
  if (index >= 0 && index < kRoundHpSize) gBattleAnimSetup.roundHp[index] = static_cast<uint16_t>(value);
}

// Side x's next HP value: the last one less `damage`, never below 0.
void StepRoundHp(int side, int damage, int* counter) {
  // For side 1 at counter 0 with 20 HP and 7 damage, this reads entry 1 and writes 13 to entry 3.
  const int hp = GetRoundHpValue(2 * counter[side] + side);
  ++counter[side];
  const int16_t next = static_cast<int16_t>(hp - damage);
  SetRoundHp(2 * counter[side] + side, next < 0 ? 0 : next);
}

// A drain: the striker regains the damage, up to its maximum.
void StepRoundHpDrain(int side, int damage, int* counter) {
  const int hp = GetRoundHpValue(2 * counter[side] + side);
  ++counter[side];
  int next = hp + damage;
  // With 10 HP, 7 damage and a maximum of 15, the next value is 15, not 17.
  if (next > gBattleAnimSetup.gauge.maxHp[side]) next = gBattleAnimSetup.gauge.maxHp[side];
  SetRoundHp(2 * counter[side] + side, next);
}

void PlayStrike(int k, uint32_t strike, const int* baseKind, const bool* magic, int* counter) {
  BattleAnimSetup& setup = gBattleAnimSetup;
  const int byTarget = (strike & kStrikeByTarget) ? 1 : 0;
  // The striker's side: the acting side for its own strikes, the other for the target's. With
  // `actorSide` 1, a strike by the actor gives s = 1 and one by the target gives s = 0.
  const int s = byTarget == setup.actorSide ? 0 : 1;
  const int t = 1 - s;
  // Whoever makes the first strike counts as the initiating side for the whole battle.
  if (k == 0) setup.initiatingSide = static_cast<uint16_t>(s);
  if (strike & kStrikePincer) {
    setup.trianglePartner[0] = gPincerPartners[0];
    setup.trianglePartner[1] = gPincerPartners[1];
  }
  const bool miss = strike & kStrikeMiss;
  const bool critical = strike & (kStrikeCritical | kStrikeLethal);
  RoundModeRow strikerRow;
  if (miss || !critical) {
    // Magic is tested before the miss, so a missed spell plays the same row as one that hits. A
    // critical flag on a miss has no effect.
    strikerRow = magic[s] ? kRoundRowMagicStrike : miss ? kRoundRowStrikerMiss : kRoundRowStrikerHit;
  } else {
    strikerRow = magic[s] ? kRoundRowMagicCritical : kRoundRowStrikerCritical;
  }
  const RoundModeRow targetRow = miss ? kRoundRowTargetDodge : kRoundRowTargetHit;
  // References into the table, because the flags are added to the same entries further down.
  uint16_t& strikerEntry = setup.rounds[2 * k + s];
  uint16_t& targetEntry = setup.rounds[2 * k + t];
  strikerEntry = kRoundModeTables[strikerRow][baseKind[s]];
  targetEntry = kRoundModeTables[targetRow][baseKind[t]];
  // A miss adds no HP step, so neither counter moves.
  if (miss) return;
  // The damage is a signed byte: 0xFB reads as -5.
  const int damage = static_cast<int8_t>(strike >> kStrikeDamageShift);
  // The striker takes its own damage and the target's HP does not step. The flags in the last
  // branch are not looked at for a backfire or a drain.
  if (strike & kStrikeBackfire) {
    StepRoundHp(s, damage, counter);
    strikerEntry |= kRoundBackfire;
  } else if (strike & kStrikeDrain) {
    // Both sides step here, so both counters advance in the same round.
    StepRoundHp(t, damage, counter);
    StepRoundHpDrain(s, damage, counter);
  } else {
    StepRoundHp(t, damage, counter);
    if (strike & kStrikePoison) targetEntry |= kRoundPoison;
    if (strike & kStrikeLethal) strikerEntry |= kRoundLethal;
    if (strike & kStrikeSureHit) strikerEntry |= kRoundSureHit;
    if (strike & kStrikePierce) strikerEntry |= kRoundPierce;
    if (strike & kStrikeShield) strikerEntry |= kRoundShielded;
  }
}

}  // namespace

void BuildBattleRoundTypes() {
  BattleAnimSetup& setup = gBattleAnimSetup;
  for (uint16_t& entry : setup.rounds) entry = kRoundNone;
  // Entries 0 and 1 are left out because they hold the starting HP, filled in below.
  for (int i = 2; i < kRoundHpSize; ++i) setup.roundHp[i] = kRoundNone;
  setup.trianglePartner[0] = setup.trianglePartner[1] = nullptr;

  const int distance = setup.state.distanceMode;
  if (distance == kDistanceOneSided) {
    setup.rounds[0] = setup.rounds[1] = 4;  // both stand in the one-sided scene's mode
    return;
  }
  if (gBattleConfig & kBattleItemEffect) {
    setup.rounds[0] = 6;  // the refresh action: left stands, right plays
    setup.rounds[1] = 0;
    return;
  }
  // Any other value came from a damaged record; the near column is the safest.
  const int column = distance >= 0 && distance < kRoundBaseKinds ? distance : kDistanceNear;
  const int baseKind[kBattleSides] = {RoundBaseKind(setup.leftUnit, column),
                                      RoundBaseKind(setup.rightUnit, column)};
  const bool magic[kBattleSides] = {BattleUnitUsesMagic(setup.leftUnit),
                                    BattleUnitUsesMagic(setup.rightUnit)};
  // Each side's starting HP, from which its first step is counted.
  setup.roundHp[0] = static_cast<uint16_t>(setup.gauge.currentHp[0]);
  setup.roundHp[1] = static_cast<uint16_t>(setup.gauge.currentHp[1]);
  int counter[kBattleSides] = {0, 0};
  // Kept: the list holds seven records; a list without its end stops there.
  for (int k = 0; k < kStrikeListSize; ++k) {
    const uint32_t strike = gStrikeList.entries[k];
    // Tested before playing, so the record that carries the end mark adds no round.
    if (strike & kStrikeListEnd) break;
    PlayStrike(k, strike, baseKind, magic, counter);
  }
}

uint16_t GetRoundDescKind(int index) {
  if (index < 0 || index >= kRoundTableSize) return kRoundNone;
  const uint16_t entry = gBattleAnimSetup.rounds[index];
  // The empty mark is returned whole, not masked, so callers can tell it from a real mode.
  return entry == kRoundNone ? kRoundNone : entry & kRoundModeMask;
}

uint16_t GetRoundDescFlags(int index) {
  if (index < 0 || index >= kRoundTableSize) return 0;
  const uint16_t entry = gBattleAnimSetup.rounds[index];
  // An empty entry has no flags; masking the mark itself could leave bits that look like some.
  return entry == kRoundNone ? 0 : entry & ~kRoundModeMask;
}

uint16_t GetRoundKind(const AnimInstance* anim) {
  // In round 3 the left side reads entry 6 and the right side entry 7.
  return GetRoundDescKind(2 * anim->round + IsAnimOnRight(anim));
}

uint16_t GetRoundKindOtherSide(const AnimInstance* anim) {
  return GetRoundDescKind(2 * anim->round + 1 - IsAnimOnRight(anim));
}

uint16_t GetRoundKindOpponentPrev(const AnimInstance* anim) {
  // The other side's entry one round earlier: in round 3, left reads 5 and right reads 4. In round
  // 0 the index is negative and the answer is kRoundNone.
  return GetRoundDescKind(2 * anim->round - IsAnimOnRight(anim) - 1);
}

int GetRoundHpValue(int index) {
  // The same value an unfilled entry gives, since both are the low byte of kRoundNone.
  if (index < 0 || index >= kRoundHpSize) return kRoundNone & 0xFF;
  return gBattleAnimSetup.roundHp[index] & 0xFF;
}

int GetRoundHpOutcome(const AnimInstance* anim) {
  const int side = IsAnimOnRight(anim);
  const int n = gBattleAnimSetup.hpIndex[side];
  const int now = GetRoundHpValue(2 * n + side);
  const int next = GetRoundHpValue(2 * n + 2 + side);
  // Tested before the zero check, so a side that stays at 0 counts as unchanged rather than
  // running out again.
  if (next == now) return kHpUnchanged;
  return next == 0 ? kHpRunsOut : kHpChanges;
}

// Dropping the lowest bit makes 4 and 5 both match, and no other kind.
bool IsMissRoundKind(int kind) { return (kind & ~1) == 4; }

bool SideHasAttackRound(int side) {
  if (side < 0 || side > 19) return false;
  // Steps of two stay on one side's entries.
  for (int i = side; i < kRoundTableSize; i += 2) {
    const uint16_t entry = gBattleAnimSetup.rounds[i];
    if (entry <= 3 || entry == 9) return true;
  }
  return false;
}

bool IsSpecialWeaponItem(int item) {
  // Compares the index alone, so a full item value can be passed in.
  switch (ItemIndexOf(item)) {
    case 62:
    case 74:
    case 133:
    case 135:
    case 142:
    case 145:
    case 146:
    case 147:
    case 148: return true;
    default: return false;
  }
}
