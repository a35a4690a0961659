/*
 * Turns the outcome of a battle, staff use or arena bout into experience, level-ups and weapon
 * experience, and moves units to new classes. Experience is worked out from the two battle records
 * and added to them; reaching 100 points triggers a level-up whose stat rolls land in the record's
 * gains array and are then trimmed to the stat caps. Weapon experience is computed as a new total,
 * which is stored on a map unit only by the arena write-back here. Promotion skips the records and
 * edits the map unit directly.
 */
#include "rules/level_ups.h"

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "rules/items.h"
#include "rules/unit_table.h"

namespace {

constexpr uint8_t kRouteOne = 1;
constexpr int kPromotedLevelOffset = 20;
constexpr int kLevelGap = 31;
constexpr int kTraineeLevelCap = 10;
constexpr int kEnemyHpCap = 120;
constexpr int kOtherHpCap = 60;
constexpr int kLuckCap = 30;
constexpr int kRankS = 251;
constexpr int kOneRankSCap = 250;
constexpr int kTraineeWeaponExpCap = 71;
constexpr int kUnpromotedWeaponExpCap = 181;
constexpr int kItemExpWeaponType = 12;
constexpr int kClassNoBattleExpA = 52;
constexpr int kClassNoBattleExpB = 98;
constexpr int kClassNoKillExp = 102;
constexpr int kClassNeverExp = 81;
constexpr int kClassBonusKill = 83;
constexpr int kClassRetiredFrom = 62;
constexpr int kClassRetiredTo = 45;

bool IsExtraMapPlayed() { return gPlayState.flags & kPlayStateOnExtraMap; }
bool IsPromoted(const BattleUnit* unit) { return BattleUnitAbilities(unit) & kAbilityPromoted; }

int EffectiveLevel(const BattleUnit* unit) {
  return unit->unit.level + (IsPromoted(unit) ? kPromotedLevelOffset : 0);
}

int ExpFactor(const ClassSheet* klass) { return klass ? klass->expFactor : 0; }

// What defeating the unit is worth.
int Worth(const BattleUnit* unit) {
  const ClassSheet* klass = unit->unit.unitClass;
  // Each level is worth the class factor, and a promoted unit adds 20 levels at the factor of the
  // class its promotion field names. At level 5 with both factors 3 that is 15 + 60 = 75. A
  // promotion field of 0 adds nothing.
  int worth = unit->unit.level * ExpFactor(klass);
  if (IsPromoted(unit) && klass && klass->promotion) worth += 20 * ExpFactor(ClassSheetOf(klass->promotion));
  return worth;
}

// Scans the whole strike list without asking who struck, so ComputeKillBonus tests the unit's own
// ability first.
bool HasLethalStrike() {
  for (uint32_t entry : gStrikeList.entries) {
    if (entry & kStrikeLethal) return true;
  }
  return false;
}

// The seven growth rolls of one pass; with `stopAtFirst`, the rolls end at
// the first gain.
void RollGains(BattleUnit* unit, int bonus, bool stopAtFirst) {
  // Growths come from the character, not the class, and share the order of the gain indices. An
  // early stop leaves later gains untouched, so such a pass relies on them already being zero.
  const uint8_t* growths = unit->unit.character->growths;
  for (int stat = kGainHp; stat <= kGainLuck; ++stat) {
    unit->gains[stat] = static_cast<int8_t>(GrowthRoll(growths[stat] + bonus));
    if (stopAtFirst && unit->gains[stat]) return;
  }
}

bool HasNoGains(const BattleUnit* unit) {
  for (int stat = kGainHp; stat <= kGainLuck; ++stat) {
    if (unit->gains[stat]) return false;
  }
  return true;
}

// Shortens a gain so that the stat lands on the cap: 19 with a gain of 2 and a cap of 20 leaves a
// gain of 1.
void CapGain(int8_t& gain, int current, int cap) {
  if (current + gain > cap) gain = static_cast<int8_t>(cap - current);
}

int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

// A growth of 130 gives 1 for certain and a 30 percent chance of a second point.
int GrowthRoll(int growth) { return growth / 100 + (RollPercent(growth % 100) ? 1 : 0); }

int ComputeKillBonus(const BattleUnit* unit, const BattleUnit* opponent) {
  if (opponent->unit.hp != 0) return 0;
  const int own = Worth(unit);
  const int theirs = Worth(opponent);
  int bonus;
  // With own worth 75 and theirs 40, this branch gives -35 / 2 + 20 = 3, while the other gives
  // -15, which the final line raises to 0.
  if (gPlayState.route == kRouteOne && theirs <= own) {
    // The difference is halved as a whole, truncating toward zero.
    bonus = (theirs - own) / 2 + 20;
  } else {
    bonus = theirs - own + 20;
  }
  const uint32_t abilities = BattleUnitAbilities(opponent);
  if (abilities & kAbilityKillBonus) bonus += 20;
  if (abilities & kAbilityBoss) bonus += 40;
  if (UnitClassNumber(&opponent->unit) == kClassBonusKill) bonus += 40;
  // Doubling comes after the flat additions, so they are doubled too: 20 + 40 becomes 120. The
  // battle total is limited to 100 later.
  if ((BattleUnitAbilities(unit) & kAbilityLethal) && HasLethalStrike()) bonus *= 2;
  return bonus < 0 ? 0 : bonus;
}

int ComputeBattleExperience(const BattleUnit* unit, const BattleUnit* opponent) {
  if (unit->unit.exp == kNoExp || !IsPlayerId(unit->unit.id) || unit->unit.hp == 0 ||
      (BattleUnitAbilities(opponent) & kAbilityNoLethal)) {
    return 0;
  }
  if (!unit->dealtDamage) return 1;
  // The gap counts promotion as 20 levels. A level 5 unpromoted unit against a level 3 promoted
  // one has 23 - 5 + 31 = 49, which a class factor of 3 turns into 16. An opponent more than 31
  // levels below counts as 0.
  int gap = EffectiveLevel(opponent) - EffectiveLevel(unit) + kLevelGap;
  if (gap < 0) gap = 0;
  // A class experience factor of 0 divides as the firmware does.
  const int base = static_cast<int16_t>(BiosDivide(gap, ExpFactor(unit->unit.unitClass)));
  int result = base + ComputeKillBonus(unit, opponent);
  // The limit of 100 keeps a unit with at most 99 points to one level per battle. The class
  // exceptions follow the limit, so they can still bring the result down to 0.
  result = result < 1 ? 1 : result > 100 ? 100 : result;

  const int opponentClass = UnitClassNumber(&opponent->unit);
  if (opponentClass == kClassNoBattleExpA || opponentClass == kClassNoBattleExpB) {
    result = opponent->unit.hp == 0 ? 50 : 0;
  } else if (opponentClass == kClassNoKillExp && opponent->unit.hp == 0) {
    result = 0;
  }
  if (UnitClassNumber(&unit->unit) == kClassNeverExp) result = 0;
  return result;
}

void CheckBattleUnitLevelUp(BattleUnit* unit) {
  MapUnit& self = unit->unit;
  // The kNoExp test is needed because 255 would otherwise pass as 100 or more and start a
  // level-up.
  if (self.exp == kNoExp || !IsPlayerId(self.id) || self.exp < 100) return;
  self.exp = static_cast<uint8_t>(self.exp - 100);
  self.level = static_cast<int8_t>(self.level + 1);
  const int cap = BattleUnitAbilities(unit) & kAbilityTrainee ? kTraineeLevelCap : kMaxLevel;
  if (self.level == cap) {
    // At the level cap the points beyond 100 are taken back from the reported gain. With 80 points
    // and a gain of 50, the leftover 30 is removed and 20 is reported.
    unit->expGained = static_cast<int8_t>(unit->expGained - self.exp);
    self.exp = kNoExp;
  }
  RollGains(unit, self.state & kUnitGrowthBoost ? 5 : 0, false);
  // An empty level-up gets up to two more passes, without the boost and ending at the first gain.
  // All three can still come up empty.
  if (HasNoGains(unit)) {
    RollGains(unit, 0, true);
    if (HasNoGains(unit)) RollGains(unit, 0, true);
  }
  // The caps are measured against the stored unit's stats, and no clamping happens when the lookup
  // finds none.
  if (const MapUnit* own = UnitBySlot(self.id)) ClampLevelUpGains(own, unit);
}

void ClampLevelUpGains(const MapUnit* unit, BattleUnit* battleUnit) {
  // The stat maxima come from the record's class, which must not be null; the current values come
  // from the map unit.
  const ClassSheet* klass = battleUnit->unit.unitClass;
  int8_t* gains = battleUnit->gains;
  CapGain(gains[kGainHp], unit->maxHp, (unit->id & kSideMask) == kSideEnemy ? kEnemyHpCap : kOtherHpCap);
  CapGain(gains[kGainPower], unit->power, klass->maxPower);
  CapGain(gains[kGainSkill], unit->skill, klass->maxSkill);
  CapGain(gains[kGainSpeed], unit->speed, klass->maxSpeed);
  CapGain(gains[kGainDefense], unit->defense, klass->maxDefense);
  CapGain(gains[kGainResistance], unit->resistance, klass->maxResistance);
  CapGain(gains[kGainLuck], unit->luck, kLuckCap);
}

int ScaledGrowthRoll(int growth, int levels) {
  int total = growth * levels;
  // Spreads the product from about 7/8 to 9/8 of itself before rolling. Growth 40 over 5 levels is
  // 200, which becomes 175 plus a draw bounded by 50.
  total = total - total / 8 + RandomBelow(total / 4);
  return GrowthRoll(total);
}

void AwardBattleExperience() {
  gBattleActor.expGained = static_cast<int8_t>(ComputeBattleExperience(&gBattleActor, &gBattleTarget));
  gBattleActor.unit.exp = static_cast<uint8_t>(gBattleActor.unit.exp + gBattleActor.expGained);
  gBattleTarget.expGained = static_cast<int8_t>(ComputeBattleExperience(&gBattleTarget, &gBattleActor));
  gBattleTarget.unit.exp = static_cast<uint8_t>(gBattleTarget.unit.exp + gBattleTarget.expGained);
  // Level-ups wait until both results are known, because raising one unit's level would change the
  // level gap and worth used for the other.
  CheckBattleUnitLevelUp(&gBattleActor);
  CheckBattleUnitLevelUp(&gBattleTarget);
}

void ApplyArenaBattleExperience() {
  if ((IsPlayerId(gBattleActor.unit.id) && IsPlayerId(gBattleTarget.unit.id)) || IsExtraMapPlayed()) return;
  AwardBattleExperience();
}

void ApplyStaffExperience() {
  if (IsExtraMapPlayed()) return;
  BattleUnit* actor = &gBattleActor;
  const bool player = IsPlayerId(actor->unit.id);
  int gain = 0;
  if (actor->weaponAttributes & kItemStaff) {
    // The use counts as a strike even on a miss, since ComputeNewWeaponExp multiplies the staff's
    // gain by strikeCount.
    if (player) ++actor->strikeCount;
    if (player && actor->unit.exp != kNoExp) {
      if (gStrikeList.entries[0] & kStrikeMiss) {
        gain = 1;
      } else {
        // A cost of 200 per use gives 200 / 20 + 10 = 20, or 10 for a promoted unit. The limit of
        // 100 applies after the halving.
        gain = ItemCostPerUse(actor->weapon) / 20 + 10;
        if (IsPromoted(actor)) gain /= 2;
        if (gain > 100) gain = 100;
      }
    }
  } else {
    // Kept as the game has it: only weapon type 12 gets here with a gain.
    if (ItemWeaponType(actor->weapon) != kItemExpWeaponType || actor->unit.exp == kNoExp) return;
    gain = 20;
  }
  actor->expGained = static_cast<int8_t>(gain);
  actor->unit.exp = static_cast<uint8_t>(actor->unit.exp + gain);
  CheckBattleUnitLevelUp(actor);
}

int ComputeNewWeaponExp(const BattleUnit* unit) {
  const MapUnit& self = unit->unit;
  if (!IsPlayerId(self.id) || self.hp == 0 || IsExtraMapPlayed()) return -1;
  const uint32_t attributes = unit->weaponAttributes;
  // The arena flag waives the strike and attribute conditions, but not the weapon type check
  // below, which guards the array index.
  if (!(gBattleConfig & kBattleArena) && (!unit->canStrike || !(attributes & (kItemWeapon | kItemStaff)) ||
                                          (attributes & (kItemMagicSword | kItemNoWeaponExp)))) {
    return -1;
  }
  const int type = unit->weaponType;
  if (type >= kWeaponTypeCount) return -1;
  int value = self.weaponExp[type] + ItemWeaponExpGain(unit->weaponBefore) * unit->strikeCount;
  const ClassSheet* klass = self.unitClass;
  for (int other = 0; other < kWeaponTypeCount; ++other) {
    if (other == type) continue;
    // Allows one earned rank S: if another type has reached 251 and the class does not itself
    // grant that, this type stops at 250.
    if (self.weaponExp[other] >= kRankS && klass->weaponExp[other] != kRankS && value > kOneRankSCap) {
      value = kOneRankSCap;
    }
  }
  const uint32_t abilities = BattleUnitAbilities(unit);
  const int cap = abilities & kAbilityPromoted  ? kRankS
                  : abilities & kAbilityTrainee ? kTraineeWeaponExpCap
                                                : kUnpromotedWeaponExpCap;
  return value > cap ? cap : value;
}

bool HasWeaponRankUp(const BattleUnit* unit) {
  const int value = ComputeNewWeaponExp(unit);
  if (value < 0) return false;
  // Indexing by weaponType is within bounds here because an out-of-range type has already produced
  // -1.
  return WeaponRankFromExp(unit->unit.weaponExp[unit->weaponType]) != WeaponRankFromExp(value);
}

void WriteArenaResultToUnit(MapUnit* unit, const BattleUnit* battleUnit) {
  unit->hp = battleUnit->unit.hp;
  const int value = ComputeNewWeaponExp(battleUnit);
  // A result of -1 leaves the stored weapon experience alone, while the hit points above are
  // copied regardless.
  if (value > 0) unit->weaponExp[battleUnit->weaponType] = static_cast<uint8_t>(value);
}

void PromoteUnit(MapUnit* unit) { PromoteUnitToClass(unit, unit->unitClass->promotion); }

void PromoteUnitToClass(MapUnit* unit, int klass) {
  const ClassSheet* from = unit->unitClass;
  const ClassSheet* to = ClassSheetOf(klass);
  if (!to) {
    // A class the class table does not hold (a promotion byte of 0 among
    // them) has no gains or maxima to apply: the unit stays as it is.
    LogWarning("promotion to class %d: no such class; the unit is unchanged", klass);
    return;
  }
  const int8_t* gain = to->promotionGains;
  unit->maxHp = static_cast<int8_t>(Min(unit->maxHp + gain[0], to->maxHp));
  unit->power = static_cast<int8_t>(Min(unit->power + gain[1], to->maxPower));
  unit->skill = static_cast<int8_t>(Min(unit->skill + gain[2], to->maxSkill));
  unit->speed = static_cast<int8_t>(Min(unit->speed + gain[3], to->maxSpeed));
  unit->defense = static_cast<int8_t>(Min(unit->defense + gain[4], to->maxDefense));
  unit->resistance = static_cast<int8_t>(Min(unit->resistance + gain[5], to->maxResistance));
  // Experience earned beyond the old class's base carries over onto the new base: 100 held, 31
  // from the old class and 71 from the new give 69 + 71 = 140. The total stops at 251.
  for (int type = 0; type < kWeaponTypeCount; ++type) {
    // Kept as the game has it: the difference wraps modulo 256.
    const int carried =
        static_cast<uint8_t>(unit->weaponExp[type] - from->weaponExp[type]) + to->weaponExp[type];
    unit->weaponExp[type] = static_cast<uint8_t>(carried > kRankS ? kRankS : carried);
  }
  // This must follow the loop, which would otherwise fill the entry again.
  if (from->number == kClassRetiredFrom && to->number == kClassRetiredTo) unit->weaponExp[5] = 0;
  unit->unitClass = to;
  unit->level = 1;
  unit->exp = 0;
  // Current hit points rise by the full class gain, then are held to the maximum, so maxHp has to
  // be updated first.
  unit->hp = static_cast<int8_t>(Min(unit->hp + gain[0], UnitMaxHp(unit)));
}

// Overwrites the record's gains with its stats minus the other record's, so 24 maximum hit points
// against 20 gives 4. Differences can be negative, and constitution is included although level-ups
// do not roll it.
void ComputeBattleUnitStatGains(BattleUnit* record, const BattleUnit* other) {
  const MapUnit& a = record->unit;
  const MapUnit& b = other->unit;
  record->gains[kGainHp] = static_cast<int8_t>(a.maxHp - b.maxHp);
  record->gains[kGainPower] = static_cast<int8_t>(a.power - b.power);
  record->gains[kGainSkill] = static_cast<int8_t>(a.skill - b.skill);
  record->gains[kGainSpeed] = static_cast<int8_t>(a.speed - b.speed);
  record->gains[kGainDefense] = static_cast<int8_t>(a.defense - b.defense);
  record->gains[kGainResistance] = static_cast<int8_t>(a.resistance - b.resistance);
  record->gains[kGainLuck] = static_cast<int8_t>(a.luck - b.luck);
  record->gains[kGainCon] = static_cast<int8_t>(a.conBonus - b.conBonus);
}
