/*
 * Prepares the two battle records, gBattleActor and gBattleTarget, for forecasts, map battles,
 * arena duels, item effects and the statistics display. A battle copies the map units into the
 * records, picks weapons, applies counter and triangle rules, looks up terrain, derives statistics
 * for both sides and then has the strikes generated. Each stage reads fields the earlier ones
 * wrote, so their order is fixed. gBattleConfig must be set before the weapons are chosen, and
 * gBattleDistance too except for the statistics display. The last functions look up, place, mount
 * and leave the ballistae kept in the trap list.
 */
#include "rules/battle_setup.h"

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "flow/world_map.h"
#include "rules/action_data.h"
#include "rules/arena.h"
#include "rules/battle_strikes.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/rom_address.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/suspend_save.h"
#include "rules/supports.h"
#include "rules/traps.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

// Both records hold copies of the map units, so changes here reach the map only when something
// writes them back.
EWRAM_DATA BattleUnit gBattleActor;
EWRAM_DATA BattleUnit gBattleTarget;
EWRAM_DATA uint16_t gBattleConfig;
EWRAM_DATA uint8_t gBattleDistance;
// An alias of the map screen's field, not storage of its own.
uint16_t& gUnitMenuSpecialItem = gMapScreenState.PendingNewItem;

namespace {

// Slot numbers beyond the inventory, understood by SetBattleUnitWeapon next to real slots and -1
// for the active weapon.
constexpr int kSlotSpecial = 5;
constexpr int kSlotArenaFighter = 6;
constexpr int kSlotArenaOpponent = 7;
constexpr int kSlotBallista = 8;
// Outside the statistics display, a weaponSlot with this value makes SetBattleUnitWeapon take the
// weapon away.
constexpr uint8_t kNoSlot = 255;

constexpr int kStatusAttackUp = 5;
constexpr int kStatusDefenseUp = 6;
constexpr int kStatusCriticalUp = 7;
constexpr int kStatusAvoidUp = 8;

constexpr int kClassCannotCounterA = 52;
constexpr int kClassCannotCounterB = 98;
constexpr int kClassStaffImmune = 102;
constexpr int kCharacterStaffImmuneA = 64;
constexpr int kCharacterStaffImmuneB = 108;

constexpr int kMagicSwordRanged = 16;    // type 6 at distance 2
constexpr int kMagicSwordAlways = 17;    // type 7 at any distance
constexpr int kMagicSwordRanged5 = 161;  // type 5 at distance 2

constexpr int kRankSExp = 251;
constexpr int kArenaTerrain = 8;
constexpr int kWallCharacter = 254;
constexpr int kSnagCharacter = 255;
constexpr int kSnagMaxHp = 20;

// Ballista entry bytes: data[0] is byte 3 of the record.
constexpr int kBallistaItem = 0;
constexpr int kBallistaOccupied = 2;
// At 0 uses the entry stays in the list but GetBallistaAt no longer finds it.
constexpr int kBallistaUses = 3;

// The weapon triangle: {attacker type, defender type, hit, damage}.
struct TriangleRow {
  uint8_t attacker;
  uint8_t defender;
  int8_t hit;
  int8_t damage;
};
// Each pairing is listed from both sides with opposite signs, so one search by attacker and
// defender is enough. Equal types, and types 3 and 4, have no row and get no bonus. 0xFF ends the
// table.
constexpr TriangleRow kWeaponTriangle[] = {
    {0, 1, -15, -1}, {0, 2, 15, 1},   {1, 2, -15, -1}, {1, 0, 15, 1},   {2, 0, -15, -1},
    {2, 1, 15, 1},   {5, 7, -15, -1}, {5, 6, 15, 1},   {6, 5, -15, -1}, {6, 7, 15, 1},
    {7, 6, -15, -1}, {7, 5, 15, 1},   {0xFF, 0, 0, 0},
};

// Kinds that are effective at double might rather than triple.
constexpr uint8_t kDoubleEffectiveKinds[] = {62, 133, 135, 142, 145, 146, 147, 148};

int Abs(int value) { return value < 0 ? -value : value; }
// An item value holds its kind in the low byte and its uses above it: 0x0314 is kind 20 with 3
// uses.
int KindOf(int item) { return item & 0xFF; }

bool IsDoubleEffective(int item) {
  for (uint8_t kind : kDoubleEffectiveKinds) {
    if (KindOf(item) == kind) return true;
  }
  return false;
}

bool IsStone(int kind) { return kind == kStatusStoneA || kind == kStatusStoneB; }

// Both records start a battle with these cleared.
void ClearBattleCounters(BattleUnit* unit) {
  unit->strikeCount = 0;
  unit->weaponBroke = 0;
  unit->expGained = 0;
}

bool IsExtraMapPlayed() { return gPlayState.flags & kPlayStateOnExtraMap; }

// The kill and defeat records of a battle of the two records.
void RecordBattleOutcome() {
  RecordBattleDeath(&gBattleActor.unit, &gBattleTarget.unit);
  AddBattleToCharacterRecord(&gBattleActor.unit);
  AddBattleToCharacterRecord(&gBattleTarget.unit);
}

void AddSupportBonuses(BattleUnit* unit, bool attackToo) {
  // In the arena, support bonuses are dropped while the weather is 0.
  if ((gBattleConfig & kBattleArena) && gPlayState.weather == 0) return;
  int8_t bonus[kSupportBonusCount] = {};
  ComputeSupportBonuses(&unit->unit, bonus);
  if (attackToo) unit->attack = static_cast<int16_t>(unit->attack + bonus[kSupportAttack]);
  unit->defense = static_cast<int16_t>(unit->defense + bonus[kSupportDefense]);
  unit->hit = static_cast<int16_t>(unit->hit + bonus[kSupportHit]);
  unit->avoid = static_cast<int16_t>(unit->avoid + bonus[kSupportAvoid]);
  unit->critical = static_cast<int16_t>(unit->critical + bonus[kSupportCritical]);
  unit->dodge = static_cast<int16_t>(unit->dodge + bonus[kSupportDodge]);
}

// Item and staff battles: the terrain, defence and support parts of the
// statistics.
void SetItemBattleDefense(BattleUnit* unit) {
  // The terrain comes first, because the next line adds the terrainDefense it sets.
  SetBattleUnitTerrain(unit);
  unit->defense = static_cast<int16_t>(unit->terrainDefense + unit->unit.defense);
  AddSupportBonuses(unit, false);
}

void SetWeaponFields(BattleUnit* unit, int weapon) {
  // weapon may be zeroed later when the unit cannot use it, while weaponBefore keeps the item.
  // Weight and the halving effect are read from weaponBefore for that reason.
  unit->weapon = static_cast<uint16_t>(weapon);
  unit->weaponBefore = static_cast<uint16_t>(weapon);
  unit->weaponAttributes = ItemAttributes(weapon);
  unit->weaponType = static_cast<uint8_t>(ItemWeaponType(weapon));
}

// Without a terrain grid, or off the map, the answer is terrain 0 and not a read outside the grid.
// Rows come first in the grid.
int TerrainOfTile(int x, int y) {
  if (!gBattleMapGrids.TerrainMap || x < 0 || y < 0 || x >= gBattleMapGrids.width ||
      y >= gBattleMapGrids.height) {
    return 0;
  }
  return gBattleMapGrids.TerrainMap[y][x];
}

}  // namespace

void InitBattleUnit(BattleUnit* battleUnit, const MapUnit* unit) {
  // A null unit leaves the record as it was; battles against walls rely on this, with the target
  // filled in beforehand.
  if (!unit) return;
  battleUnit->unit = *unit;
  MapUnit& copy = battleUnit->unit;
  // The copy's fields take the effective values. From here on conBonus holds the whole
  // constitution and moveBonus the whole movement, unlike the same fields of a map unit.
  copy.maxHp = static_cast<int8_t>(UnitMaxHp(unit));
  copy.power = static_cast<int8_t>(UnitPower(unit));
  copy.skill = static_cast<int8_t>(UnitSkill(unit));
  copy.speed = static_cast<int8_t>(UnitSpeed(unit));
  copy.defense = static_cast<int8_t>(UnitDefense(unit));
  copy.resistance = static_cast<int8_t>(UnitResistance(unit));
  copy.luck = static_cast<int8_t>(UnitLuck(unit));
  copy.conBonus = static_cast<int8_t>(UnitConstitution(unit));
  copy.moveBonus = static_cast<int8_t>(unit->unitClass->movement + unit->moveBonus);
  battleUnit->levelBefore = static_cast<uint8_t>(unit->level);
  battleUnit->expBefore = unit->exp;
  battleUnit->hpBefore = static_cast<uint8_t>(unit->hp);
  battleUnit->statusInflicted = kNoStatusInflicted;
  for (int8_t& gain : battleUnit->gains) gain = 0;
  battleUnit->triangleHitBonus = 0;
  battleUnit->triangleDamageBonus = 0;
  battleUnit->dealtDamage = 0;
  // Both records are cleared whichever one is being filled, so calling this after strikes were
  // generated would lose the counters of both sides.
  ClearBattleCounters(&gBattleActor);
  ClearBattleCounters(&gBattleTarget);
}

// Does the normal copy first, then replaces the effective stats with the stored ones. The unit
// needs both a character and a class, as the constitution is summed from them.
void InitBattleUnitBaseStats(BattleUnit* battleUnit, const MapUnit* unit) {
  InitBattleUnit(battleUnit, unit);
  if (!unit) return;
  MapUnit& copy = battleUnit->unit;
  copy.maxHp = unit->maxHp;
  copy.power = unit->power;
  copy.skill = unit->skill;
  copy.speed = unit->speed;
  copy.defense = unit->defense;
  copy.resistance = unit->resistance;
  copy.luck = unit->luck;
  copy.conBonus = static_cast<int8_t>(unit->character->conBonus + unit->unitClass->constitution);
}

// Chooses the weapon for a slot, then takes it away again if distance, slot or status forbids its
// use. gBattleDistance and the copy's position must be current.
void SetBattleUnitWeapon(BattleUnit* battleUnit, int slot) {
  MapUnit& unit = battleUnit->unit;
  if (slot == -1) slot = UnitActiveWeaponSlot(&unit);
  battleUnit->canStrike = 1;
  // Being on a ballista overrides whatever slot was asked for.
  if (unit.state & kUnitOnBallista) slot = kSlotBallista;

  int weapon = 0;
  if (slot >= 0 && slot < kUnitItemSlots) {
    weapon = unit.items[slot];
    battleUnit->weaponSlot = static_cast<uint8_t>(slot);
  } else if (slot == kSlotSpecial) {
    weapon = gUnitMenuSpecialItem;
    battleUnit->weaponSlot = kNoSlot;
  } else if (slot == kSlotArenaFighter || slot == kSlotArenaOpponent) {
    weapon = slot == kSlotArenaFighter ? gArenaState.unitWeapon : gArenaState.opponentWeapon;
    battleUnit->weaponSlot = 0;
    // canStrike at 0 does not mean unarmed: arena fighters keep their weapon here, and the flag
    // leads among other things to blanked figures.
    battleUnit->canStrike = 0;
  } else if (slot == kSlotBallista) {
    weapon = GetBallistaItemAt(unit.x, unit.y);
    battleUnit->weaponSlot = kNoSlot;
    battleUnit->canStrike = 0;
  } else {
    battleUnit->weaponSlot = kNoSlot;
    battleUnit->canStrike = 0;
  }
  SetWeaponFields(battleUnit, weapon);
  // The display has no opponent, and gBattleDistance may be left from an earlier battle, so the
  // checks below would judge the weapon by a meaningless distance.
  if (gBattleConfig & kBattleStatsOnly) return;

  if (battleUnit->weaponAttributes & kItemMagicSword) {
    switch (KindOf(weapon)) {
      case kMagicSwordRanged:
        // At distance 2 kind 16 counts as type 6 and keeps its magic flag. At other distances the
        // flag is removed, so the opponent defends with defence unless the item is otherwise
        // magic, and ApplySpecialWeaponEffects does not cut the attack.
        if (gBattleDistance == 2) {
          battleUnit->weaponType = 6;
        } else {
          battleUnit->weaponAttributes &= ~kItemMagicSword;
        }
        break;
      case kMagicSwordAlways: battleUnit->weaponType = 7; break;
      case kMagicSwordRanged5:
        if (gBattleDistance == 2) {
          battleUnit->weaponType = 5;
        } else {
          battleUnit->weaponAttributes &= ~kItemMagicSword;
        }
        break;
      default: break;
    }
  }
  // Also disarms a unit on a ballista and one using the special item, as both have kNoSlot.
  // weaponBefore is kept, so the weapon's weight still slows the unit.
  if (!ItemRangeIncludes(battleUnit->weapon, gBattleDistance) || battleUnit->weaponSlot == kNoSlot) {
    battleUnit->weapon = 0;
    battleUnit->canStrike = 0;
  }
  const int status = UnitStatusKind(&unit);
  if (status == kStatusSleep || IsStone(status)) {
    battleUnit->weapon = 0;
    battleUnit->canStrike = 0;
  }
}

// Bypasses the slot rules, which would take the ballista item away for having no slot. The
// position must be set first, since the item is looked up by tile.
void SetBattleUnitBallistaWeapon(BattleUnit* battleUnit) {
  SetWeaponFields(battleUnit, GetBallistaItemAt(battleUnit->unit.x, battleUnit->unit.y));
  battleUnit->canStrike = 0;
}

// Must run after both weapons are chosen, as the attribute of either side's weapon is enough to
// stop the counter.
void ApplyNoCounterRules() {
  const int targetClass = UnitClassNumber(&gBattleTarget.unit);
  const bool noCounter =
      targetClass == kClassCannotCounterA || targetClass == kClassCannotCounterB ||
      ((gBattleActor.weaponAttributes | gBattleTarget.weaponAttributes) & kItemNoCounter) ||
      (UnitStatusKind(&gBattleActor.unit) == kStatusBerserk && IsPlayerId(gBattleActor.unit.id) &&
       IsPlayerId(gBattleTarget.unit.id));
  if (noCounter) {
    // Only the weapon goes; its type and attributes stay, so the triangle and the choice between
    // defence and resistance still take account of it.
    gBattleTarget.weapon = 0;
    gBattleTarget.canStrike = 0;
  }
}

// Relies on InitBattleUnit having zeroed the bonuses, because nothing is written when no row
// matches. Type 0 against type 2 gives the actor 15 hit and 1 damage, and the target the
// negatives.
void ApplyWeaponTriangle(BattleUnit* actor, BattleUnit* target) {
  for (const TriangleRow* row = kWeaponTriangle; row->attacker != 0xFF; ++row) {
    if (row->attacker == actor->weaponType && row->defender == target->weaponType) {
      actor->triangleHitBonus = row->hit;
      actor->triangleDamageBonus = row->damage;
      target->triangleHitBonus = static_cast<int8_t>(-row->hit);
      target->triangleDamageBonus = static_cast<int8_t>(-row->damage);
      break;
    }
  }
  const bool actorReverses = actor->weaponAttributes & kItemReverseTriangle;
  const bool targetReverses = target->weaponAttributes & kItemReverseTriangle;
  // One reversing weapon flips and doubles the bonuses: 15 and 1 become -30 and -2, and the other
  // side gets 30 and 2. Two such weapons cancel out and leave the plain triangle.
  if (actorReverses != targetReverses) {
    actor->triangleHitBonus = static_cast<int8_t>(actor->triangleHitBonus * -2);
    actor->triangleDamageBonus = static_cast<int8_t>(actor->triangleDamageBonus * -2);
    target->triangleHitBonus = static_cast<int8_t>(target->triangleHitBonus * -2);
    target->triangleDamageBonus = static_cast<int8_t>(target->triangleDamageBonus * -2);
  }
}

// The class holds three tables indexed by terrain. A missing class or table counts as no bonus.
void SetBattleUnitTerrainId(BattleUnit* battleUnit, int terrain) {
  battleUnit->terrain = static_cast<uint8_t>(terrain);
  const ClassSheet* klass = battleUnit->unit.unitClass;
  const int8_t* avoid = klass ? WidenRomAddress<int8_t>(klass->terrainBonus[0]) : nullptr;
  const int8_t* defense = klass ? WidenRomAddress<int8_t>(klass->terrainBonus[1]) : nullptr;
  const int8_t* resistance = klass ? WidenRomAddress<int8_t>(klass->terrainBonus[2]) : nullptr;
  battleUnit->terrainAvoid = avoid ? avoid[terrain] : 0;
  battleUnit->terrainDefense = defense ? defense[terrain] : 0;
  battleUnit->terrainResistance = resistance ? resistance[terrain] : 0;
}

void SetBattleUnitTerrain(BattleUnit* battleUnit) {
  SetBattleUnitTerrainId(battleUnit, TerrainOfTile(battleUnit->unit.x, battleUnit->unit.y));
}

// Derives one side's figures before the opponent's avoid and dodge are subtracted. Weapons,
// triangle bonuses and terrain must already be set, because the opponent's weapon decides which
// defence counts.
void ComputeBattleUnitStats(BattleUnit* unit, BattleUnit* opponent) {
  const MapUnit& self = unit->unit;
  if (opponent->weaponAttributes & (kItemMagicSword | kItemMagic)) {
    unit->defense = static_cast<int16_t>(unit->terrainResistance + self.resistance);
  } else {
    unit->defense = static_cast<int16_t>(unit->terrainDefense + self.defense);
  }

  const int weapon = unit->weapon;
  int might = ItemMight(weapon) + unit->triangleDamageBonus;
  if (HasEffectivenessProtection(&self, &opponent->unit)) might *= 3;
  if (IsWeaponEffectiveAgainst(weapon, &opponent->unit)) {
    // Computed afresh, so the two multipliers do not stack: might 8 with a triangle bonus of 1
    // gives 27, or 18 for the kinds in kDoubleEffectiveKinds, not 81. Power is added afterwards
    // and is not multiplied.
    might = (ItemMight(weapon) + unit->triangleDamageBonus) * (IsDoubleEffective(weapon) ? 2 : 3);
  }
  unit->attack = static_cast<int16_t>(might + self.power);
  if (KindOf(weapon) == kNoDamageItem) unit->attack = 0;

  // Weight 12 against a constitution of 9 costs 3 speed, so speed 10 attacks at 7. A unit light on
  // its weapon gains nothing. Reading weaponBefore keeps the burden on a disarmed defender.
  int excess = ItemWeight(unit->weaponBefore) - self.conBonus;
  if (excess < 0) excess = 0;
  const int speed = self.speed - excess;
  unit->attackSpeed = static_cast<int16_t>(speed < 0 ? 0 : speed);

  // Not yet a percentage: a weapon with 80, skill 10 and luck 7 give 103, and FinishSide clamps to
  // 0..100 after taking off the opponent's avoid.
  unit->hit =
      static_cast<int16_t>(ItemHitBonus(weapon) + 2 * self.skill + self.luck / 2 + unit->triangleHitBonus);
  const int avoid = 2 * unit->attackSpeed + self.luck + unit->terrainAvoid;
  unit->avoid = static_cast<int16_t>(avoid < 0 ? 0 : avoid);
  unit->critical = static_cast<int16_t>(ItemCritBonus(weapon) + self.skill / 2);
  if (BattleUnitAbilities(unit) & kAbilityCritBonus)
    unit->critical = static_cast<int16_t>(unit->critical + 15);
  unit->dodge = self.luck;

  AddSupportBonuses(unit, true);

  // The first test protects the array index, as a weapon type need not be one that has a rank.
  if (unit->weaponType < kWeaponTypeCount && self.weaponExp[unit->weaponType] >= kRankSExp) {
    unit->hit = static_cast<int16_t>(unit->hit + 5);
    unit->critical = static_cast<int16_t>(unit->critical + 5);
  }
  // UnitStatusKind returns a single kind, so at most one of these bonuses applies.
  switch (UnitStatusKind(&self)) {
    case kStatusAttackUp: unit->attack = static_cast<int16_t>(unit->attack + 10); break;
    case kStatusDefenseUp: unit->defense = static_cast<int16_t>(unit->defense + 10); break;
    case kStatusCriticalUp: unit->critical = static_cast<int16_t>(unit->critical + 10); break;
    case kStatusAvoidUp: unit->avoid = static_cast<int16_t>(unit->avoid + 10); break;
    default: break;
  }
}

// Needs the opponent's finished dodge. A single carried item with the no-critical attribute is
// enough to zero the chance; the scan ends at the first empty slot, so items have to be packed
// towards the front.
void ComputeCritAgainst(BattleUnit* unit, const BattleUnit* opponent) {
  int critical = unit->critical - opponent->dodge;
  if (critical < 0 || KindOf(unit->weapon) == kNoDamageItem) critical = 0;
  for (int slot = 0; slot < kUnitItemSlots && opponent->unit.items[slot]; ++slot) {
    if (ItemAttributes(opponent->unit.items[slot]) & kItemNoCritAgainst) critical = 0;
  }
  unit->battleCritical = static_cast<int16_t>(critical);
}

int ComputeLethalChance(const BattleUnit* unit, const BattleUnit* opponent) {
  if (!(BattleUnitAbilities(unit) & kAbilityLethal)) return 0;
  const uint32_t opponentAbilities = BattleUnitAbilities(opponent);
  // Tested before the boss bit, so a unit with both gets 0 and not 25.
  if (opponentAbilities & kAbilityNoLethal) return 0;
  return opponentAbilities & kAbilityBoss ? 25 : 50;
}

// Overrides the ordinary results for special weapons and stone targets, and may zero the
// opponent's defence. It has to run after hit and critical are worked out.
void ApplySpecialWeaponEffects(BattleUnit* unit, BattleUnit* opponent) {
  if (unit->weaponAttributes & kItemMagicSword) {
    const int kind = KindOf(unit->weapon);
    if (kind == kMagicSwordRanged || kind == kMagicSwordAlways || kind == kMagicSwordRanged5) {
      // The attack already contains the full power, so half is taken back: power 11 loses 5. The
      // return below means the other effects are not looked at for these weapons.
      unit->attack = static_cast<int16_t>(unit->attack - unit->unit.power / 2);
      unit->critical = 0;
      unit->battleCritical = 0;
    }
    return;
  }
  if (ItemWeaponEffect(unit->weaponBefore) == kWeaponEffectHalve) {
    const int hp = opponent->unit.hp;
    // With the defence zeroed next, the attack is the damage itself: an opponent at 21 HP takes
    // 11, at 20 HP 10. HP of 0 or -1 gives 1.
    unit->attack = static_cast<int16_t>(hp == 0 || hp == -1 ? 1 : (hp + 1) / 2);
    opponent->defense = 0;
    unit->critical = 0;
    unit->battleCritical = 0;
  }
  if (unit->weaponAttributes & kItemIgnoreDefense) opponent->defense = 0;
  if (IsStone(UnitStatusKind(&opponent->unit))) {
    // Comes after the halving block, so a halving weapon whose critical was just zeroed still gets
    // 30 against stone.
    unit->battleHit = 100;
    unit->battleCritical =
        static_cast<int16_t>(unit->battleCritical + 30 > 100 ? 100 : unit->battleCritical + 30);
  }
}

namespace {

void FinishSide(BattleUnit* unit, BattleUnit* opponent) {
  const int hit = unit->hit - opponent->avoid;
  unit->battleHit = static_cast<int16_t>(hit < 0 ? 0 : hit > 100 ? 100 : hit);
  ComputeCritAgainst(unit, opponent);
  unit->lethalChance = static_cast<int16_t>(ComputeLethalChance(unit, opponent));
  // Last, as it overwrites the hit and critical chances set above.
  ApplySpecialWeaponEffects(unit, opponent);
}

}  // namespace

// Both sides' statistics are computed before either is finished, because each finish step
// subtracts the other side's avoid and dodge.
void ComputeBattleHitAndCrit(const MapUnit* targetUnit) {
  ComputeBattleUnitStats(&gBattleActor, &gBattleTarget);
  ComputeBattleUnitStats(&gBattleTarget, &gBattleActor);
  FinishSide(&gBattleActor, &gBattleTarget);
  FinishSide(&gBattleTarget, &gBattleActor);
  // Without a target unit the battle is against the record SetupWallTargetBattleUnit filled: the
  // actor hits at 100 without criticals. hpBefore is set here because InitBattleUnit skipped the
  // null unit.
  if (!targetUnit) {
    gBattleActor.battleHit = 100;
    gBattleActor.battleCritical = 0;
    gBattleTarget.attackSpeed = kBattleNoValue;
    gBattleTarget.hpBefore = static_cast<uint8_t>(gBattleTarget.unit.hp);
    gBattleTarget.triangleHitBonus = 0;
    gBattleTarget.triangleDamageBonus = 0;
  }
  if ((gBattleConfig & kBattleReal) && gActionData.scriptedStrikes) {
    ApplyScriptedBattleRounds();
  } else {
    // Forecasts come through here as well as real battles without a script.
    GenerateBattleRounds();
  }
}

void SetupBattle(MapUnit* actor, MapUnit* target, int x, int y, int slot) {
  InitBattleUnit(&gBattleActor, actor);
  InitBattleUnit(&gBattleTarget, target);
  // The given tile replaces the unit's own, so a forecast can be made for a tile the actor has not
  // moved to.
  gBattleActor.unit.x = static_cast<uint8_t>(x);
  gBattleActor.unit.y = static_cast<uint8_t>(y);
  // Steps along both axes: from (3, 4) to a target at (5, 3) it is 3. It must be known before the
  // weapons are chosen, since their range is tested against it.
  gBattleDistance = static_cast<uint8_t>(Abs(gBattleTarget.unit.x - x) + Abs(gBattleTarget.unit.y - y));
  if (gBattleConfig & kBattleBallista) {
    SetBattleUnitBallistaWeapon(&gBattleActor);
  } else {
    SetBattleUnitWeapon(&gBattleActor, slot);
  }
  SetBattleUnitWeapon(&gBattleTarget, -1);
  ApplyNoCounterRules();
  ApplyWeaponTriangle(&gBattleActor, &gBattleTarget);
  // Restoring and clearing bracket the terrain lookups; a return added between them would leave
  // the terrain map in its restored form.
  RestoreTerrainAtBlockers();
  SetBattleUnitTerrain(&gBattleActor);
  SetBattleUnitTerrain(&gBattleTarget);
  ComputeBattleHitAndCrit(target);
  ClearTerrainAtBlockers();
}

void SetupBattleForecast(MapUnit* actor, MapUnit* target, int x, int y, int slot) {
  gBattleConfig = kBattleForecast;
  // Both coordinates must be negative to mean the actor's own tile; a single negative one is used
  // as given.
  if (x < 0 && y < 0) {
    x = actor->x;
    y = actor->y;
  }
  SetupBattle(actor, target, x, y, slot);
}

void SetupBallistaBattleForecast(MapUnit* actor, MapUnit* target, int x, int y) {
  gBattleConfig = kBattleForecast | kBattleBallista;
  // The slot is ignored here, because the ballista flag sends the weapon choice elsewhere.
  SetupBattle(actor, target, x, y, 0);
}

void SetupMapBattle(MapUnit* actor, MapUnit* target) {
  gBattleConfig = kBattleReal;
  SetupBattleAtUnitPositions(actor, target);
}

void SetupMapBallistaBattle(MapUnit* actor, MapUnit* target) {
  gBattleConfig = kBattleReal | kBattleBallista;
  SetupBattleAtUnitPositions(actor, target);
}

void SetupBattleAtUnitPositions(MapUnit* actor, MapUnit* target) {
  SetupBattle(actor, target, actor->x, actor->y, -1);
  // Blanks the figures of a target whose canStrike is 0. This has to wait until SetupBattle is
  // done, which computes them for both sides.
  if (!gBattleTarget.canStrike) {
    gBattleTarget.attack = kBattleNoValue;
    gBattleTarget.hit = kBattleNoValue;
    gBattleTarget.battleHit = kBattleNoValue;
    gBattleTarget.critical = kBattleNoValue;
    gBattleTarget.battleCritical = kBattleNoValue;
  }
  EnsureBattleUnitWeapon(&gBattleTarget);
  // No experience for walls, whose id is 0, for battles between two player units, or on the extra
  // map. The battle is still recorded below.
  if (gBattleTarget.unit.id != 0 &&
      (!IsPlayerId(gBattleActor.unit.id) || !IsPlayerId(gBattleTarget.unit.id)) && !IsExtraMapPlayed()) {
    AwardBattleExperience();
  }
  RecordBattleOutcome();
}

// Computes one unit's figures against an empty opponent. It reuses both battle records, so results
// of an earlier battle are lost.
void ComputeBattleStatsForDisplay(MapUnit* unit, int8_t slot) {
  gBattleConfig = kBattleStatsOnly;
  gBattleTarget.weapon = 0;
  gBattleTarget.weaponAttributes = 0;
  gBattleTarget.weaponType = 0xFF;
  gBattleTarget.unit.unitClass = nullptr;
  gBattleActor.triangleHitBonus = 0;
  gBattleActor.triangleDamageBonus = 0;
  MapUnit equipped;
  const MapUnit* source = unit;
  if (slot >= 0 && slot < kUnitItemSlots) {
    // The item is equipped on a local copy, so looking at it does not reorder the real inventory.
    // On the copy it is then in slot 0.
    equipped = *unit;
    EquipInventorySlot(&equipped, slot);
    source = &equipped;
    slot = 0;
  }
  InitBattleUnit(&gBattleActor, source);
  if (GetWorldMapState().flags & kWorldMapActive) {
    SetBattleUnitTerrainId(&gBattleActor, 0);
  } else {
    SetBattleUnitTerrain(&gBattleActor);
  }
  SetBattleUnitWeapon(&gBattleActor, slot);
  ComputeBattleUnitStats(&gBattleActor, &gBattleTarget);

  const int weapon = gBattleActor.weapon;
  // Done by hand because FinishSide is not run here. Kinds 16 and 161 are left alone, as their
  // penalty depends on a distance the display does not have.
  if (KindOf(weapon) == kMagicSwordAlways) {
    gBattleActor.attack = static_cast<int16_t>(gBattleActor.attack - gBattleActor.unit.power / 2);
    gBattleActor.critical = 0;
    gBattleActor.battleCritical = 0;
  }
  if (!weapon) {
    gBattleActor.attack = kBattleNoValue;
    gBattleActor.hit = kBattleNoValue;
    gBattleActor.critical = kBattleNoValue;
  }
  // This weapon's attack comes from the opponent's HP, and there is no opponent to read.
  if (ItemWeaponEffect(weapon) == kWeaponEffectHalve) gBattleActor.attack = kBattleNoValue;
  if (KindOf(weapon) == kNoDamageItem) {
    gBattleActor.attack = kBattleNoValue;
    gBattleActor.critical = kBattleNoValue;
  }
}

// Finds an item for a record that has none, falling back on the first usable staff for magic
// users. It fills weaponBefore alone, so a disarmed unit stays disarmed.
void EnsureBattleUnitWeapon(BattleUnit* battleUnit) {
  if (battleUnit->weaponBefore) return;
  const MapUnit* unit = &battleUnit->unit;
  int weapon = UnitActiveWeapon(unit);
  if (!weapon && UnitUsesMagic(unit)) {
    for (int slot = 0; slot < kUnitItemSlots; ++slot) {
      if (UnitMayUseStaff(unit, unit->items[slot])) {
        weapon = unit->items[slot];
        break;
      }
    }
  }
  battleUnit->weaponBefore = static_cast<uint16_t>(weapon);
}

void ClearBattleUnitDisplayStats(BattleUnit* battleUnit) {
  if (battleUnit->canStrike) return;
  battleUnit->attack = kBattleNoValue;
  battleUnit->hit = kBattleNoValue;
  battleUnit->battleHit = kBattleNoValue;
  battleUnit->critical = kBattleNoValue;
  battleUnit->battleCritical = kBattleNoValue;
}

void SetupArenaBattle(MapUnit* unit) {
  // A duel resumed from a suspend its exchanges wrote (they keep the
  // opponent's HP) was counted before that suspend; one resumed from the
  // suspend of its start, written before its count, was not.
  const bool counted = gMapScreenState.resumed && gActionData.targetDetail != 0;
  gBattleConfig = kBattleReal | kBattleArena;
  MapUnit* opponent = gArenaState.opponent;
  InitBattleUnit(&gBattleActor, unit);
  InitBattleUnit(&gBattleTarget, opponent);
  // A nonzero byte is the HP the opponent had when the duel was suspended; 0 leaves a new opponent
  // at its own HP.
  if (gActionData.targetDetail) {
    gBattleTarget.unit.hp = static_cast<int8_t>(gActionData.targetDetail);
    gBattleTarget.hpBefore = gActionData.targetDetail;
  }
  gBattleDistance = gArenaState.distance;
  // Puts the opponent on the same row, so the positions agree with the distance taken from the
  // arena record.
  gBattleTarget.unit.x = static_cast<uint8_t>(gBattleActor.unit.x + gBattleDistance);
  gBattleTarget.unit.y = gBattleActor.unit.y;
  SetBattleUnitWeapon(&gBattleActor, kSlotArenaFighter);
  SetBattleUnitWeapon(&gBattleTarget, kSlotArenaOpponent);
  ApplyWeaponTriangle(&gBattleActor, &gBattleTarget);
  gActionData.suspendPoint = kSuspendPointArena;
  // Saved before the strikes are generated, so a resumed game fights this exchange anew.
  SaveSuspendedGame(3);
  SetBattleUnitTerrain(&gBattleActor);
  SetBattleUnitTerrainId(&gBattleTarget, kArenaTerrain);
  ComputeBattleHitAndCrit(opponent);

  const bool opponentDied = gBattleTarget.unit.hp == 0;
  if (opponentDied) ApplyArenaBattleExperience();
  WriteArenaResultToUnit(unit, &gBattleActor);
  // Skips the count when a resumed duel was already counted, unless the opponent fell in this
  // exchange.
  if (!(counted && !opponentDied)) {
    RecordBattleOutcome();
    uint32_t count = unit->state >> 17 & 7;
    // The counter has three bits; stopping at 7 keeps it from carrying into bit 20.
    if (count < 7) ++count;
    unit->state = (unit->state & ~(7u << 17)) | count << 17;
    // The duel's outcome is written back from the battle unit's copy of the
    // state word, which was taken before this count: keep the two in step so
    // the count survives the duel.
    gBattleActor.unit.state = (gBattleActor.unit.state & ~(7u << 17)) | count << 17;
    LastArenaCounterCopy() = static_cast<uint8_t>(count);
  }
}

// Must run before SetupBattle is called with a null target, which leaves this record in place.
// Position and remaining HP come from gActionData, whose targetDetail holds the arena opponent's
// HP in a duel.
void SetupWallTargetBattleUnit() {
  MapUnit& wall = gBattleTarget.unit;
  WipeUnitRecord(&wall);
  wall.id = 0;
  wall.unitClass = ClassSheetOf(1);
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  wall.maxHp = static_cast<int8_t>(chapter ? chapter->wallHp : 0);
  wall.hp = static_cast<int8_t>(gActionData.targetDetail);
  wall.x = gActionData.targetX;
  wall.y = gActionData.targetY;
  const int terrain = TerrainOfTile(wall.x, wall.y);
  // A snag has a fixed maximum of 20 HP, replacing the chapter's wall value.
  if (terrain == kTerrainSnag) {
    wall.character = CharacterSheetOf(kSnagCharacter);
    wall.maxHp = kSnagMaxHp;
  } else if (terrain == kTerrainWall) {
    wall.character = CharacterSheetOf(kWallCharacter);
  }
}

// Starts an item or staff effect and must precede SetItemEffectTarget, as it clears the target
// mark and the strike list. The placeholder figures are written after the defence step, whose
// support bonuses touch some of the same record.
void BeginItemEffect(MapUnit* unit, int slot) {
  gBattleConfig = 0;
  InitBattleUnit(&gBattleActor, unit);
  SetItemBattleDefense(&gBattleActor);
  gBattleActor.attack = kBattleNoValue;
  gBattleActor.battleHit = 100;
  gBattleActor.battleCritical = kBattleNoValue;
  SetWeaponFields(&gBattleActor, slot < 0 ? 0 : unit->items[slot]);
  // A slot of -1, for an effect without an item, becomes 255 and so equals kNoSlot.
  gBattleActor.weaponSlot = static_cast<uint8_t>(slot);
  gBattleActor.canStrike = 1;
  gBattleActor.itemTargetSet = 0;
  gBattleActor.statusInflicted = kNoStatusInflicted;
  gBattleTarget.statusInflicted = kNoStatusInflicted;
  ClearStrikeList();
}

void SetItemEffectTarget(MapUnit* unit) {
  InitBattleUnit(&gBattleTarget, unit);
  SetItemBattleDefense(&gBattleTarget);
  gBattleTarget.attack = kBattleNoValue;
  gBattleTarget.battleHit = kBattleNoValue;
  gBattleTarget.battleCritical = kBattleNoValue;
  // EnsureBattleUnitWeapon returns at once if weaponBefore is set, so without this line the
  // previous target's weapon would remain.
  gBattleTarget.weaponBefore = 0;
  EnsureBattleUnitWeapon(&gBattleTarget);
  gBattleActor.itemTargetSet = 1;
}

// Power 12 and skill 10 against resistance 5 at distance 3 give 60 - 25 + 10 - 6 = 39, and 69 with
// the 30 added for users outside class 102. Immune targets get 0, and the rest is held to 0..100.
int ComputeOffensiveStaffHit(const MapUnit* user, const MapUnit* target) {
  const int distance = Abs(user->x - target->x) + Abs(user->y - target->y);
  int hit = 5 * UnitPower(user) - 5 * UnitResistance(target) + UnitSkill(user) - 2 * distance;
  if (UnitClassNumber(user) != kClassStaffImmune) hit += 30;
  const int targetCharacter = UnitCharacterNumber(target);
  if (UnitClassNumber(target) == kClassStaffImmune || targetCharacter == kCharacterStaffImmuneA ||
      targetCharacter == kCharacterStaffImmuneB) {
    hit = 0;
  }
  return hit < 0 ? 0 : hit > 100 ? 100 : hit;
}

bool IsBallistaEntry(const TrapEntry* entry) { return entry && entry->kind == kTrapBallista; }

int GetBallistaUses(const TrapEntry* entry) {
  return IsBallistaEntry(entry) ? entry->data[kBallistaUses] : 0;
}

// The list ends at kTrapEnd or at its full size, whichever comes first. Empty ballistae are passed
// over, so callers see null for them too.
TrapEntry* GetBallistaAt(int x, int y) {
  for (TrapEntry* entry = gTrapList; entry < gTrapList + kTrapListSize && entry->kind != kTrapEnd; ++entry) {
    if (entry->kind == kTrapBallista && entry->x == x && entry->y == y && entry->data[kBallistaUses]) {
      return entry;
    }
  }
  return nullptr;
}

int GetBallistaItemAt(int x, int y) {
  const TrapEntry* entry = GetBallistaAt(x, y);
  // Builds a normal item value: kind 0x35 with 5 uses gives 0x535. 0 means there is no usable
  // ballista.
  return entry ? entry->data[kBallistaUses] << 8 | entry->data[kBallistaItem] : 0;
}

int GetBallistaItemOneUse(int x, int y) {
  const TrapEntry* entry = GetBallistaAt(x, y);
  // The same kind, but with exactly one use however many are left.
  return entry ? entry->data[kBallistaItem] + 0x100 : 0;
}

TrapEntry* AddBallistaEntry(int x, int y, int item) {
  TrapEntry* entry = AddTrap(x, y, kTrapBallista, item & 0xFF);
  if (!entry) return nullptr;
  entry->data[kBallistaOccupied] = 0;
  // The uses carried in the item value are ignored; a new ballista starts with the maximum for its
  // kind.
  entry->data[kBallistaUses] = static_cast<uint8_t>(ItemMaxUses(item & 0xFF));
  return entry;
}

void MountBallista(MapUnit* unit) {
  TrapEntry* entry = GetBallistaAt(unit->x, unit->y);
  if (!entry) return;
  entry->data[kBallistaOccupied] = 1;
  RefreshUnitSprites();
  unit->state |= kUnitOnBallista;
  // Stores the index into the trap list, which UnmountBallista follows later. Entries must not
  // shift while a unit is mounted, or the index would lead to another trap.
  unit->ballistaEntry = static_cast<uint8_t>(entry - gTrapList);
}

void UnmountBallista(MapUnit* unit) {
  // The state bit decides, not the index: 0 is both the cleared value and a valid first entry.
  if (!(unit->state & kUnitOnBallista)) return;
  TrapEntry* entry = GetTrapEntry(unit->ballistaEntry);
  entry->data[kBallistaOccupied] = 0;
  // The ballista is set down where the unit stands now, so it moves along with a unit that moved
  // while mounted.
  entry->x = unit->x;
  entry->y = unit->y;
  unit->state &= ~kUnitOnBallista;
  unit->ballistaEntry = 0;
  RefreshUnitSprites();
}
