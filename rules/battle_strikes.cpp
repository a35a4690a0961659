/*
 * Plays out a battle on the two records gBattleActor and gBattleTarget, then carries the outcome
 * to the map units. GenerateBattleRounds, or ApplyScriptedBattleRounds when strikes come from
 * event data, moves a cursor through gStrikeList; each strike changes the records at once and
 * leaves its flags and damage in the entry at the cursor, and an end mark closes the list. Both
 * records must be filled beforehand, and map units stay unchanged until the write-back functions
 * further down run. A forecast takes the same route but draws no random numbers.
 */
#include "rules/battle_strikes.h"

#include <cstring>

#include "battleanim/battle_anim.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/ui/common.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/map_fade.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

EWRAM_DATA StrikeList gStrikeList;
// Working copy for one strike, reloaded from the records each time, so an override such as the
// pincer's 100 hit does not outlast its strike.
EWRAM_DATA CurrentStrikeValues gCurrentStrike;
// Holds the first two partners found by the latest PincerTest. It can be partly filled when that
// test fails, and it keeps older contents when Strike never reaches the test.
EWRAM_DATA MapUnit* gPincerPartners[2];

namespace {

constexpr int kClassSureHitA = 27;
constexpr int kClassSureHitB = 28;
constexpr int kClassShieldA = 11;
constexpr int kClassShieldB = 12;
constexpr int kClassPierceA = 35;
constexpr int kClassPierceB = 36;
constexpr int kClassNoPincer = 36;
constexpr int kClassImmune = 102;
constexpr int kClassNoLethalInChapter = 79;
constexpr int kMaxDamage = 127;
constexpr int kLethalDamage = 127;
constexpr int kFollowUpGap = 4;
constexpr int kFollowUpSpeedLimit = 250;
constexpr uint32_t kStrikeLowBits = 0xFFFF;
constexpr uint32_t kStrikeHighBits = 0xFFF80000;  // bits 19 and up
constexpr uint32_t kStrikeMarkerBits = 0xF80000;  // bits 19-23
constexpr int kSoundSnagBreaks = 727;

int KindOf(int item) { return item & 0xFF; }
bool IsStone(int kind) { return kind == kStatusStoneA || kind == kStatusStoneB; }
bool IsForecast() { return gBattleConfig & kBattleForecast; }
// The reference stays on its entry when the cursor moves, so take it anew after each advance.
uint32_t& CurrentEntry() { return gStrikeList.entries[gStrikeList.cursor]; }

bool IsSureHitWeapon(int item) {
  const int kind = KindOf(item);
  return kind == 53 || kind == 54 || kind == 55;
}

// Whether a unit next to the victim joins a pincer strike.
bool JoinsPincer(const MapUnit* unit, const MapUnit* striker, uint32_t pincerBits) {
  if (!unit || !unit->character) return false;
  if ((unit->id & kSideMask) != (striker->id & kSideMask)) return false;
  const int status = UnitStatusKind(unit);
  if (status == kStatusSleep || IsStone(status)) return false;
  if (UnitClassNumber(unit) == kClassNoPincer) return false;
  // The mask holds the striker's own pincer bits, so a partner must share one of them; having some
  // other pincer bit is not enough.
  return UnitAbilities(unit) & pincerBits;
}

// Counts fitting partners on the four tiles beside the victim and needs at least two. Further
// partners are counted but not stored.
bool PincerTest(const BattleUnit* striker, const BattleUnit* victim) {
  static constexpr int8_t kSides[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};  // left, above, right, below
  const uint32_t pincerBits = BattleUnitAbilities(striker) & kAbilityPincer;
  gPincerPartners[0] = nullptr;
  gPincerPartners[1] = nullptr;
  if (!gBattleMapGrids.UnitMap) return false;
  int found = 0;
  for (const auto& side : kSides) {
    const int x = victim->unit.x + side[0];
    const int y = victim->unit.y + side[1];
    if (x < 0 || y < 0 || x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) continue;
    const uint8_t id = gBattleMapGrids.UnitMap[y][x];
    if (!id) continue;
    MapUnit* unit = UnitBySlot(id);
    if (!JoinsPincer(unit, &striker->unit, pincerBits)) continue;
    if (found < 2) gPincerPartners[found] = unit;
    ++found;
  }
  return found >= 2;
}

// Hit, skills, critical and lethal strikes; the damage of the strike.
int RollStrikeDamage(BattleUnit* striker, const BattleUnit* victim, uint32_t& entry) {
  // The order of the tests below matters: each roll comes last in its condition, so a random
  // number is drawn only when the outcome depends on it. Moving a roll would shift every later
  // result of the random sequence.
  const int level = striker->unit.level;
  const bool forecast = IsForecast();
  const int strikerClass = UnitClassNumber(&striker->unit);
  const int victimClass = UnitClassNumber(&victim->unit);
  int damage = 0;

  if (!(entry & kStrikeSkills) && (strikerClass == kClassSureHitA || strikerClass == kClassSureHitB) &&
      !IsSureHitWeapon(striker->weapon) && !forecast && RollPercent(level)) {
    entry |= kStrikeSureHit;
  }
  // A sure hit skips the hit roll altogether. A miss leaves here at once, so it draws no shield,
  // pierce or critical roll and does not set dealtDamage.
  if (!(entry & kStrikeSureHit) && !forecast && !RollPercentTwice(gCurrentStrike.hit)) {
    entry |= kStrikeMiss;
    return 0;
  }
  // The chance is the striker's level, although it is the victim's class that raises the shield.
  if (!(entry & (kStrikeSkills | kStrikeMiss)) && ItemWeaponEffect(striker->weapon) != kWeaponEffectPoison &&
      (victimClass == kClassShieldA || victimClass == kClassShieldB) && !forecast && RollPercent(level)) {
    entry |= kStrikeShield;
  }
  if (!(entry & kStrikeSkills) && (strikerClass == kClassPierceA || strikerClass == kClassPierceB) &&
      !forecast && RollPercent(level)) {
    entry |= kStrikePierce;
  }
  // With attack 20 and defense 8 the damage is 12, or 20 when the strike pierces; a critical then
  // makes it 36 or 60.
  damage = gCurrentStrike.attack - (entry & kStrikePierce ? 0 : gCurrentStrike.defense);
  if (entry & kStrikeShield) damage = 0;
  if (!forecast && RollPercent(gCurrentStrike.critical)) {
    const int chapter = gPlayState.chapter;
    const bool lethalBarred = victimClass == kClassImmune ||
                              (victimClass == kClassNoLethalInChapter && (chapter == 21 || chapter == 34));
    // Lethal is rolled only after a critical has succeeded, so its real chance is the product of
    // both. It also removes the shield mark, since its damage replaces the shield's zero.
    if (!lethalBarred && RollPercent(gCurrentStrike.lethal)) {
      entry = (entry | kStrikeLethal) & ~kStrikeShield;
      damage = kLethalDamage;
    } else {
      entry |= kStrikeCritical;
      damage *= 3;
    }
  }
  // Clamped after tripling: attack 5 against defense 9 gives -4, or -12 on a critical, and both
  // become 0. The upper limit of 127 still fits the signed HP and the signed reading of an entry's
  // damage byte.
  if (damage > kMaxDamage) damage = kMaxDamage;
  if (damage < 0) damage = 0;
  if (KindOf(striker->weapon) == kNoDamageItem) {
    damage = 0;
  } else if (damage) {
    striker->dealtDamage = 1;
  }
  return damage;
}

// Takes one use from the record's weapon, not from the inventory. Uses sit in the high byte and
// the kind in the low one: 0x0305 becomes 0x0205, while 0x0105 is on its last use and becomes 0
// with weaponBroke set.
void WearWeapon(BattleUnit* unit) {
  // No weapon (a scripted strike by an unarmed unit) has nothing to wear.
  if (unit->weapon == 0 || (unit->weaponAttributes & kItemUnbreakable)) return;
  if ((unit->weapon >> 8) >= 2) {
    unit->weapon = static_cast<uint16_t>(unit->weapon - 0x100);
  } else {
    unit->weapon = 0;
    unit->weaponBroke = 1;
  }
}

bool IsOfPhaseSide(int id, int phase) {
  if (phase == kSideEnemy) return id & kSideEnemy;
  if (phase == kSideOther) return id & kSideOther;
  return id < kSideOther;
}

// Damage, weapon effects and wear of one strike on the two records.
void ApplyStrike(BattleUnit* striker, BattleUnit* victim, uint32_t& entry, int damage) {
  // Misses count as well.
  ++striker->strikeCount;
  const bool hit = !(entry & kStrikeMiss);
  const int effect = ItemWeaponEffect(striker->weapon);
  const bool victimImmune = UnitClassNumber(&victim->unit) == kClassImmune;
  if (hit) {
    // The immune class escapes the halve, poison and petrify marks, but drain and backfire below
    // still work against it.
    if (!victimImmune) {
      // This only marks the entry; the damage is not changed here.
      if (effect == kWeaponEffectHalve) entry |= kStrikeHalve;
      if (effect == kWeaponEffectPoison) {
        victim->statusInflicted = 1;
        entry |= kStrikePoison;
        if (IsStone(UnitStatusKind(&victim->unit))) victim->unit.state &= ~kUnitActed;
      }
    }
    // The chance falls with luck: luck 10 gives 21 percent. The striker then takes the damage
    // instead of the victim, and the recorded amount is not cut to the striker's HP.
    if (effect == kWeaponEffectBackfire && !IsForecast() && RollPercent(31 - striker->unit.luck)) {
      entry |= kStrikeBackfire;
      striker->unit.hp = static_cast<int8_t>(striker->unit.hp - damage < 0 ? 0 : striker->unit.hp - damage);
    } else {
      // Cut to the HP left, so the entry and the drain below use what was really lost: 12 damage
      // against 5 HP records 5 and drains 5.
      if (damage > victim->unit.hp) damage = victim->unit.hp;
      victim->unit.hp = static_cast<int8_t>(victim->unit.hp - damage < 0 ? 0 : victim->unit.hp - damage);
    }
    if (effect == kWeaponEffectDrain) {
      const int hp = striker->unit.hp + damage;
      striker->unit.hp = static_cast<int8_t>(hp > striker->unit.maxHp ? striker->unit.maxHp : hp);
      entry |= kStrikeDrain;
    }
    if (effect == kWeaponEffectPetrify && !victimImmune) {
      const int phase = gPlayState.phase;
      if (phase == kSidePlayer || phase == kSideOther || phase == kSideEnemy) {
        // The stone status depends on whether the victim belongs to the side whose phase is
        // running. In a phase outside the three tested values the entry is still marked, but
        // statusInflicted stays as it was.
        victim->statusInflicted = IsOfPhaseSide(victim->unit.id, phase) ? kStatusStoneB : kStatusStoneA;
      }
      entry |= kStrikePetrify;
    }
  } else {
    damage = 0;
  }
  gCurrentStrike.damage = static_cast<int16_t>(damage);
  // The low 24 bits keep the flags and the top byte takes the final damage, replacing what a
  // script may have put there.
  entry = (entry & 0x00FFFFFF) | static_cast<uint32_t>(damage & 0xFF) << kStrikeDamageShift;
  // A hit always costs a use; a miss costs one only for weapons with the magic or no-counter
  // attribute.
  if (hit || (striker->weaponAttributes & (kItemMagic | kItemNoCounter))) WearWeapon(striker);
}

void LoadCurrentValues(const BattleUnit* striker, const BattleUnit* victim) {
  gCurrentStrike.attack = striker->attack;
  gCurrentStrike.defense = victim->defense;
  gCurrentStrike.hit = striker->battleHit;
  gCurrentStrike.critical = striker->battleCritical;
  gCurrentStrike.lethal = striker->lethalChance;
}

// One strike at the cursor; true when the battle is over.
bool Strike(BattleUnit* striker, BattleUnit* victim) {
  uint32_t& entry = CurrentEntry();
  // The side is told by address, so callers must pass the two global records themselves, not
  // copies.
  if (striker == &gBattleTarget) entry |= kStrikeByTarget;
  LoadCurrentValues(striker, victim);
  // Only an opening strike at distance 1 can be a pincer. PincerTest stands last because it
  // overwrites gPincerPartners.
  if ((BattleUnitAbilities(striker) & kAbilityPincer) && gBattleDistance == 1 && (entry & kStrikeOpening) &&
      UnitStatusKind(&striker->unit) != kStatusBerserk && !(gBattleConfig & kBattleArena) &&
      PincerTest(striker, victim)) {
    entry |= kStrikePincer;
    gCurrentStrike.hit = 100;
    gCurrentStrike.critical = 100;
  }
  const int damage = RollStrikeDamage(striker, victim, entry);
  ApplyStrike(striker, victim, entry, damage);

  bool over = false;
  if (striker->unit.hp > 0 && victim->unit.hp > 0) {
    // Fresh petrification ends the battle with both sides alive, so no counter or follow-up comes
    // after it.
    if (IsStone(victim->statusInflicted)) {
      entry |= kStrikeBattleEnds;
      over = true;
    }
  } else {
    // A death raises strikeCount a second time, so the field is not a plain number of strikes.
    ++striker->strikeCount;
    entry |= kStrikeBattleEnds;
    // Checked whoever struck: when the actor falls to a counter or to backfire, the battle ends
    // without this flag.
    if (gBattleTarget.unit.hp == 0) entry |= kStrikeTargetDied;
    over = true;
  }
  // Moves on even when the battle is over, so the caller finds an unused entry for the end mark.
  ++gStrikeList.cursor;
  return over;
}

// A side's attack: one strike, or a pair with a brave weapon whose first
// entry is marked and whose second carries the first's low bits.
bool Attack(BattleUnit* striker, BattleUnit* victim) {
  // Read before the brave mark is set and before Strike adds its flags, so the second entry
  // inherits only what the round put there.
  const uint32_t low = CurrentEntry() & kStrikeLowBits;
  const bool brave = striker->weaponAttributes & kItemBrave;
  if (brave) CurrentEntry() |= kStrikeBraveFirst;
  if (Strike(striker, victim)) return true;
  if (!brave) return false;
  CurrentEntry() |= low;
  return Strike(striker, victim);
}

// The effect is read from weaponBefore because wear may already have turned weapon into 0. In this
// code the test denies follow-ups.
bool IsCounterBarred(const BattleUnit* unit) {
  return ItemWeaponEffect(unit->weaponBefore) == kWeaponEffectHalve || KindOf(unit->weapon) == kNoDamageItem;
}

uint32_t ReadScriptEntry(const uint8_t* script, int n) {
  uint32_t value;
  // Copied bytewise because a byte pointer promises no alignment for a 32-bit read.
  std::memcpy(&value, script + 4 * n, sizeof value);
  return value;
}

}  // namespace

void ClearStrikeList() {
  for (uint32_t& entry : gStrikeList.entries) entry = 0;
  gStrikeList.cursor = 0;
}

void AdvanceStrikeCursor() { ++gStrikeList.cursor; }

// The cursor must still be on the last real strike: the mark goes into the entry after it, whose
// damage byte and low flags are kept.
void AppendEndStrike() {
  ++gStrikeList.cursor;
  uint32_t& entry = CurrentEntry();
  entry = (entry & ~kStrikeMarkerBits) | kStrikeListEnd;
}

int FirstStrikeSkillFlag() {
  const uint32_t first = gStrikeList.entries[0];
  // Moves bit 18 and those above it down to bit 8 onward and merges in the pincer bit at its own
  // place. It always reads entry 0, wherever the cursor is.
  return static_cast<int>((first >> 18) * 256 | (first & kStrikePincer));
}

bool DidBattleUnitWeaponBreak(const BattleUnit* unit) { return unit->unit.hp != 0 && unit->weaponBroke; }

// The outputs are set only once the speed gap is large enough, so use them only after true. Speeds
// 12 and 8 let the actor follow up, 8 and 12 the target, 12 and 9 nobody. Whether the faster side
// has a weapon is left to the caller.
bool CanFollowUpStrike(BattleUnit** faster, BattleUnit** slower) {
  const int actorSpeed = gBattleActor.attackSpeed;
  const int targetSpeed = gBattleTarget.attackSpeed;
  if (targetSpeed > kFollowUpSpeedLimit) return false;
  const int gap = actorSpeed - targetSpeed;
  if (gap < kFollowUpGap && -gap < kFollowUpGap) return false;
  *faster = actorSpeed > targetSpeed ? &gBattleActor : &gBattleTarget;
  *slower = actorSpeed > targetSpeed ? &gBattleTarget : &gBattleActor;
  return !IsCounterBarred(*faster);
}

// Order is actor, target, then the faster side. With brave weapons that makes at most six strikes,
// and the end mark takes the seventh and last entry of the list.
void GenerateBattleRounds() {
  ClearStrikeList();
  gStrikeList.entries[0] = kStrikeOpening;
  bool over = false;
  if (gBattleActor.weapon) {
    over = Attack(&gBattleActor, &gBattleTarget);
    // Marked even if the target turns out to be unarmed; the entry is then still unused and goes
    // to the follow-up or the end mark.
    if (!over) CurrentEntry() |= kStrikeCounter;
  } else {
    gStrikeList.entries[0] = kStrikeOpening | kStrikeCounter;
  }
  if (!over && gBattleTarget.weapon) over = Attack(&gBattleTarget, &gBattleActor);
  if (!over) {
    BattleUnit* faster;
    BattleUnit* slower;
    if (CanFollowUpStrike(&faster, &slower)) {
      // Dropping the low bits clears a counter or opening mark left by a side that did not strike.
      CurrentEntry() = (CurrentEntry() & kStrikeHighBits) | kStrikeFollowUp;
      if (faster->weapon) Attack(faster, slower);
    }
  }
  CurrentEntry() |= kStrikeListEnd;
}

// Only the pointer is kept, so the script must stay in memory until ApplyScriptedBattleRounds has
// read it.
void SetScriptedStrikeList(const uint8_t* script) { gActionData.scriptedStrikes = script; }

void ApplyScriptedBattleRounds() {
  const uint8_t* script = gActionData.scriptedStrikes;
  // The script comes from event data, which a save file can supply: at most
  // the list's seven entries are taken, and the seventh ends it.
  ClearStrikeList();
  bool ended = false;
  for (int n = 0; n < kStrikeListSize && !ended; ++n) {
    gStrikeList.entries[n] = ReadScriptEntry(script, n);
    ended = gStrikeList.entries[n] & kStrikeListEnd;
  }
  if (!ended) {
    LogWarning("scripted strike list has no end within %d entries; cut short", kStrikeListSize);
    uint32_t& last = gStrikeList.entries[kStrikeListSize - 1];
    last = (last & ~kStrikeMarkerBits) | kStrikeListEnd;
  }
  // A script that begins with its end mark means no strikes. Each way out clears the pointer, so a
  // script serves one battle only.
  if (CurrentEntry() & kStrikeListEnd) {
    gActionData.scriptedStrikes = nullptr;
    return;
  }
  for (;;) {
    uint32_t& entry = CurrentEntry();
    const bool byTarget = entry & kStrikeByTarget;
    BattleUnit* striker = byTarget ? &gBattleTarget : &gBattleActor;
    BattleUnit* victim = byTarget ? &gBattleActor : &gBattleTarget;
    LoadCurrentValues(striker, victim);
    int damage = 0;
    if (!(entry & kStrikeMiss)) {
      // A nonzero damage byte fixes the damage: 0x0C deals 12, and 0x80 or above reads as negative
      // and deals 0. A zero byte asks for the usual attack minus defense, the only case where the
      // critical flag triples.
      const uint8_t scripted = static_cast<uint8_t>(entry >> kStrikeDamageShift);
      if (scripted) {
        damage = static_cast<int8_t>(scripted);
        if (damage < 0) damage = 0;
      } else {
        damage = gCurrentStrike.attack - gCurrentStrike.defense;
        if (entry & kStrikeCritical) damage *= 3;
        if (damage >= 128) damage = kMaxDamage;
        if (damage < 0) damage = 0;
      }
      if (damage) striker->dealtDamage = 1;
    }
    // The scripted amount is not final: the victim's HP still limits it, and weapon effects,
    // including the backfire roll, still apply.
    ApplyStrike(striker, victim, entry, damage);
    bool over = false;
    if (striker->unit.hp == 0 || victim->unit.hp == 0) {
      ++striker->strikeCount;
      entry |= kStrikeBattleEnds;
      if (gBattleTarget.unit.hp == 0) entry |= kStrikeTargetDied;
      // Here stone counts whether it was there before or has just been inflicted, and it raises
      // strikeCount too, unlike in Strike.
      over = true;
    } else if (IsStone(UnitStatusKind(&victim->unit)) || IsStone(victim->statusInflicted)) {
      ++striker->strikeCount;
      entry |= kStrikeBattleEnds;
      over = true;
    }
    if (over) {
      AppendEndStrike();
      gActionData.scriptedStrikes = nullptr;
      return;
    }
    ++gStrikeList.cursor;
    if (CurrentEntry() & kStrikeListEnd) {
      gActionData.scriptedStrikes = nullptr;
      return;
    }
  }
}

// The record's item list replaces the unit's, so a worn weapon must already be back in the
// record's items.
void UpdateUnitFromBattle(MapUnit* unit, const BattleUnit* battleUnit) {
  const MapUnit& copy = battleUnit->unit;
  unit->level = copy.level;
  unit->exp = copy.exp;
  unit->hp = copy.hp;
  unit->state = copy.state;
  LastArenaCounterCopy() = static_cast<uint8_t>(copy.state >> 17 & 7);
  // Values from 0x80 up leave the unit's status alone; 0 is applied like the others.
  if (battleUnit->statusInflicted < 0x80) ApplyUnitStatus(unit, battleUnit->statusInflicted);
  const int8_t* gains = battleUnit->gains;
  // Level-up gains are added to the unit's own stats instead of copying the record's, and the
  // clamp waits until all are in.
  unit->maxHp = static_cast<int8_t>(unit->maxHp + gains[kGainHp]);
  unit->power = static_cast<int8_t>(unit->power + gains[kGainPower]);
  unit->skill = static_cast<int8_t>(unit->skill + gains[kGainSkill]);
  unit->speed = static_cast<int8_t>(unit->speed + gains[kGainSpeed]);
  unit->defense = static_cast<int8_t>(unit->defense + gains[kGainDefense]);
  unit->resistance = static_cast<int8_t>(unit->resistance + gains[kGainResistance]);
  unit->luck = static_cast<int8_t>(unit->luck + gains[kGainLuck]);
  ClampUnitStats(unit);
  const int weaponExp = ComputeNewWeaponExp(battleUnit);
  if (weaponExp > 0) unit->weaponExp[battleUnit->weaponType] = static_cast<uint8_t>(weaponExp);
  for (int slot = 0; slot < kUnitItemSlots; ++slot) unit->items[slot] = copy.items[slot];
  // A broken weapon was copied as 0, and this closes the gap it leaves.
  CompactInventory(unit);
  if (battleUnit->expGained) AddExpToCharacterRecord(UnitCharacterNumber(unit), battleUnit->expGained);
}

namespace {

void WriteBackWeapon(BattleUnit* unit) {
  // Slots past the inventory, such as 8 for a ballista, have no item to update.
  if (unit->canStrike && unit->weaponSlot < kUnitItemSlots) unit->unit.items[unit->weaponSlot] = unit->weapon;
}

// A wall or snag keeps the target's HP; at 0 it breaks and the map changes.
void ApplyWallResult() {
  const int x = gBattleTarget.unit.x;
  const int y = gBattleTarget.unit.y;
  TrapEntry* wall = GetTrapAt(x, y);
  if (!wall) return;
  wall->data[0] = static_cast<uint8_t>(gBattleTarget.unit.hp);
  if (gBattleTarget.unit.hp != 0) return;
  // Read now, because BuildTerrainMap below rebuilds the terrain after the change.
  const int terrain = gBattleMapGrids.TerrainMap ? gBattleMapGrids.TerrainMap[y][x] : 0;
  if (terrain == kTerrainSnag) PlayInterfaceSound(kSoundSnagBreaks);
  // This layer is drawn before the map change and BG3 after it, so they hold the old and the new
  // map when the fade starts.
  RenderMapBg2();
  const int change = GetMapChangeIdAt(x, y);
  ApplyMapChange(change);
  wall->kind = kTrapEnd;
  AddMapChangeMarker(change);
  BuildTerrainMap();
  RefreshUnitsAfterMapChange();
  RenderMapBg3();
  StartMapFade(0);
}

}  // namespace

void ApplyBattleResults() {
  // Both weapons go back first, since UpdateUnitFromBattle copies the items from the records.
  WriteBackWeapon(&gBattleActor);
  WriteBackWeapon(&gBattleTarget);
  if (MapUnit* actor = UnitBySlot(gBattleActor.unit.id)) UpdateUnitFromBattle(actor, &gBattleActor);
  if (MapUnit* target = UnitBySlot(gBattleTarget.unit.id)) {
    UpdateUnitFromBattle(target, &gBattleTarget);
  } else {
    // A target id with no unit behind it is taken as a wall or snag at the target's position.
    ApplyWallResult();
  }
  if (gBattleConfig & kBattleBallista) {
    // The remaining uses return to the trap entry: 0x0435 stores 4, and a weapon used up stores 0.
    GetTrapEntry(gBattleActor.unit.ballistaEntry)->data[3] = static_cast<uint8_t>(gBattleActor.weapon >> 8);
  }
}

void WriteBackActorBattleUnit() {
  if (MapUnit* actor = UnitBySlot(gBattleActor.unit.id)) UpdateUnitFromBattle(actor, &gBattleActor);
}

namespace {

void WriteBackActorStep(Proc*) { WriteBackActorBattleUnit(); }

const ProcCommand kItemBattleEndScript[] = {
    ProcCmdName("ITEMBATTLEEND"),
    ProcCmdCall(WriteBackActorStep),
    ProcCmdEnd(),
};

}  // namespace

void FinishItemEffectWithExp(Proc* proc) {
  if (IsPlayerId(gBattleActor.unit.id) && gBattleActor.unit.exp != 255 &&
      !(gPlayState.flags & kPlayStateOnExtraMap)) {
    // Added before the level check, which may therefore see 100 or more: 95 becomes 105. Units
    // with 255 experience gain nothing.
    gBattleActor.expGained = 10;
    gBattleActor.unit.exp = static_cast<uint8_t>(gBattleActor.unit.exp + 10);
  }
  CheckBattleUnitLevelUp(&gBattleActor);
  ProcSpawnBlocking(kItemBattleEndScript, proc);
}

void FinishStaffEffect(Proc* proc) {
  AppendEndStrike();
  ApplyStaffExperience();
  if (gBattleActor.canStrike) {
    // Assumed broken until wear is settled: 0x0302 becomes 0x0202 and the flag is cleared below,
    // while 0x0102 becomes 0 and the flag stays.
    if (gBattleActor.weaponAttributes & kItemStaff) gBattleActor.weaponBroke = 1;
    WearWeapon(&gBattleActor);
    if (gBattleActor.weaponSlot < kUnitItemSlots) {
      gBattleActor.unit.items[gBattleActor.weaponSlot] = gBattleActor.weapon;
    }
    if (gBattleActor.weapon) gBattleActor.weaponBroke = 0;
  }
  ProcSpawnBlocking(kItemBattleEndScript, proc);
}

// Tries the full battle animation first. If PrepareBattleAnim declines, the battle is shown on the
// map, and only then is kBattleOnMap set.
void StartBattleDisplay() {
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  RenderMapBg3();
  if (PrepareBattleAnim()) {
    SetBattleAnimLinkMode(0);
    BeginBattleAnim();
    return;
  }
  MoveUnitEndAll();
  RenderMapBg3();
  BeginMapBattleAnimation();
  gBattleConfig |= kBattleOnMap;
}

int GetBattleAnimationMode() {
  const int mode = static_cast<int>(GetGameOption(OptionField::kBattleDisplay));
  // Option 2 leaves the choice to the units; any other value is itself the mode.
  if (mode != 2) return mode;
  const BattleUnit* shown;
  // The actor's setting wins when both sides are player units; with none involved the mode is 1.
  if (IsPlayerId(gBattleActor.unit.id)) {
    shown = &gBattleActor;
  } else if (IsPlayerId(gBattleTarget.unit.id)) {
    shown = &gBattleTarget;
  } else {
    return 1;
  }
  // Two state bits hold the unit's own choice. If both are set, 0x4000 decides and the mode is 0.
  if (shown->unit.state & 0x4000) return 0;
  if (shown->unit.state & 0x8000) return 3;
  return 1;
}
