/*
 * Builds an opponent for a visiting unit, brings the two close in strength, prices the wager and
 * runs the later exchanges of the duel. The steps meet in gArenaState: SetupArenaOpponent fills
 * it, the balance steps adjust the opponent's record and weapon inside it, and the battle set-up
 * reads the result. Class and level come from random draws, so a resumed duel gets its opponent
 * back by putting the parked random state in place and running the same set-up again. An added or
 * reordered draw would therefore break suspends made in the middle of a duel.
 */
#include "rules/arena.h"

#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/level_ups.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/game_slots.h"
#include "rules/save/play_records.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_create.h"

EWRAM_DATA ArenaState gArenaState;

// The 0 at type 4 makes ArenaWeaponOfType return no weapon for that type.
const uint8_t kArenaWeaponKinds[kArenaWeaponTypes] = {1, 20, 31, 45, 0, 56, 63, 69};

// Runs of kinds from weakest step to last, parted by 0: 1 becomes 3, 3 becomes 4, and 4 stays
// because a 0 follows it.
const uint8_t kArenaWeaponUpgrades[kArenaUpgradeBytes] = {1,  3,  4, 0,  20, 22, 23, 0,  31, 32, 33, 0, 45,
                                                          46, 47, 0, 56, 58, 60, 0,  63, 65, 0,  69, 0, 255};

// Repeated entries are deliberate weight, because ChooseArenaClass counts entries and not distinct
// classes: 78 stands three times in the first list and is three times as likely there as 17. The
// third list fills all 40 bytes, its end mark included.
const uint8_t kArenaClassLists[kArenaClassListCount][kArenaClassListBytes] = {
    {15, 17, 19, 21, 63, 64, 9,  11, 43, 37, 39, 45, 47, 5,  7,  76, 72, 73, 31,
     33, 78, 65, 66, 67, 15, 19, 63, 9,  37, 45, 5,  72, 31, 65, 66, 78, 78, 0},
    {25, 27, 43, 37, 39, 45, 47, 76, 0},
    {15, 17, 19, 21, 63, 64, 9,  11, 25, 27, 43, 37, 39, 45, 47, 5,  7,  76, 72, 73,
     31, 33, 78, 65, 66, 67, 13, 15, 19, 63, 9,  25, 37, 45, 5,  72, 31, 78, 78, 0},
};

namespace {

constexpr int kStaffType = 4;
constexpr int kBowType = 3;
constexpr int kFirstMagicType = 5;
constexpr int kArenaRank = 181;
constexpr int kLevelSpread = 9;  // levels unit - 4 .. unit + 4
constexpr int kVeteranMatches = 5;
constexpr int kVeteranLevels = 7;
constexpr int kScoreBalanceRounds = 10;
constexpr int kDamageBalanceRounds = 5;
constexpr int kScoreTolerance = 20;  // percent of the larger score
constexpr int kHpCeiling = 80;       // a weaker opponent gains no HP from here
constexpr int kStatCeiling = 30;     // nor any other stat from here
constexpr int kBaseWager = 800;
constexpr uint32_t kAbilityExtraPower = 0x40;
// The match count occupies bits 17 to 19 of the unit's state word; SetupArenaBattle raises it.
constexpr int kArenaMatchShift = 17;
// The order in which weapon ranks compete; staves never do.
constexpr int kRankOrder[] = {0, 1, 2, 3, 5, 6, 7};

bool UsesMagic(int type) { return type >= kFirstMagicType && type < kArenaWeaponTypes; }

// Gives an item value with full uses, or 0 for type 4 and for kArenaNoWeaponType, which lies
// outside the table.
int ArenaWeaponOfType(int type) {
  if (type < 0 || type >= kArenaWeaponTypes || !kArenaWeaponKinds[type]) return 0;
  return ItemWithFullUses(kArenaWeaponKinds[type]);
}

// The list of opponent classes for the visiting unit's weapon type.
const uint8_t* ArenaClassList(int weaponType) {
  if (weaponType == kBowType) return kArenaClassLists[1];
  if (UsesMagic(weaponType)) return kArenaClassLists[2];
  if (weaponType > 2) {
    // Mended: a unit without a weapon rank has no list of its own; it meets
    // the first list's classes rather than whatever lies beside the lists.
    LogWarning("arena: no opponent list for weapon type %d; the first list is used", weaponType);
  }
  return kArenaClassLists[0];
}

int ClassCon(const MapUnit* unit) { return unit->unitClass ? unit->unitClass->constitution : 0; }
int CharacterCon(const MapUnit* unit) { return unit->character ? unit->character->conBonus : 0; }

void RaiseBelow(int8_t& stat, int amount, int limit) {
  if (stat < limit) stat = static_cast<int8_t>(stat + amount);
}
// Zero stays zero, so repeated balance rounds do not push an emptied stat below it.
void LowerNonZero(int8_t& stat) {
  if (stat) stat = static_cast<int8_t>(stat - 1);
}

// An estimate from power alone. The arena weapon's might is not read, so a weapon upgrade does not
// change what BalanceArenaDamage measures; the raised power does.
int AttackOf(const MapUnit* unit) { return UnitPower(unit) + 5; }
int DefenceOf(const MapUnit* unit, bool againstMagic) {
  return againstMagic ? UnitResistance(unit) : UnitDefense(unit);
}

// A fighter that cannot wield its arena weapon gets the weapon of the first
// type its class has a base rank in; a class without any keeps the weapon.
uint16_t UsableArenaWeapon(const MapUnit* unit, uint16_t weapon) {
  // The class test also guards the loop below, which reads the class sheet.
  if (UnitMayWieldWeapon(unit, weapon) || !unit->unitClass) return weapon;
  for (int type = 0; type < kArenaWeaponTypes; ++type) {
    if (unit->unitClass->weaponExp[type]) return static_cast<uint16_t>(ArenaWeaponOfType(type));
  }
  return weapon;
}

}  // namespace

// The comparison is strict, so of equal ranks the one earlier in kRankOrder wins: ranks of 31 in
// types 1 and 5 give 1. Ranks of 0 do not compete.
int ArenaWeaponTypeOfRanks(const uint8_t* ranks) {
  int best = kArenaNoWeaponType;
  int bestRank = 0;
  for (int type : kRankOrder) {
    if (ranks[type] > bestRank) {
      best = type;
      bestRank = ranks[type];
    }
  }
  return best;
}

// Picks among the list entries whose promoted bit matches the unit's. The first pass counts them,
// the draw chooses an index, and the second pass walks to it, so both passes must apply the same
// test.
int ChooseArenaClass(const MapUnit* unit, int weaponType) {
  const uint8_t* list = ArenaClassList(weaponType);
  const uint32_t tier = UnitAbilities(unit) & kAbilityPromoted;
  int count = 0;
  for (const uint8_t* entry = list; *entry; ++entry) {
    const ClassSheet* klass = ClassSheetOf(*entry);
    if (klass && (klass->abilities & kAbilityPromoted) == tier) ++count;
  }
  // This call comes before the empty check; moving it could shift the random sequence that the
  // level draw and a rebuilt duel depend on.
  const int pick = RandomBelow(count);
  if (count == 0) {
    LogWarning("arena: no opponent class of the unit's tier; class %d is used", list[0]);
    return list[0];
  }
  int seen = 0;
  for (const uint8_t* entry = list; *entry; ++entry) {
    const ClassSheet* klass = ClassSheetOf(*entry);
    if (!klass || (klass->abilities & kAbilityPromoted) != tier) continue;
    // A pick of 2 returns the third matching entry, as seen is raised after the comparison.
    if (seen++ == pick) return *entry;
  }
  return list[0];
}

// Fills the opponent record inside gArenaState, overwriting the previous duel's opponent.
void CreateArenaOpponent(int klass, int level) {
  UnitDefinition definition{};
  definition.character = kArenaOpponentCharacter;
  definition.unitClass = static_cast<uint8_t>(klass);
  // The level goes above the low three bits: level 12 gives 97. Level 31 gives 249 and is the
  // highest that fits the byte.
  definition.word[0] = static_cast<uint8_t>(level * 8 + 1);

  MapUnit* opponent = &gArenaState.opponentRecord;
  WipeUnitRecord(opponent);
  opponent->id = kArenaOpponentId;
  InitUnitFromDefinition(opponent, &definition);
  SetUnitBaseStats(opponent);

  const int8_t ownLevel = opponent->level;
  // The level is inflated only while the growth is applied, then put back. Level 10 grows as if it
  // were 12, or 24 in hard mode, and still shows as 10.
  const int factor = (gPlayState.flags & kPlayStateHard) ? 24 : 12;
  opponent->level = static_cast<int8_t>(ownLevel * factor / 10);
  ApplyAverageLevelGrowth(opponent);
  opponent->level = ownLevel;

  // Ranks of 0 are kept, so the opponent gains no weapon type its class lacks.
  for (uint8_t& rank : opponent->weaponExp) {
    if (rank) rank = kArenaRank;
  }
  if (opponent->level < 1) opponent->level = 1;
  if (opponent->level > kMaxLevel) opponent->level = kMaxLevel;
  ClampUnitStats(opponent);
  // HP is filled last, because the growth and the clamp above can both change the maximum.
  opponent->hp = opponent->maxHp;
}

// Weighs HP, power, skill, speed and the relevant defence double, luck and constitution once. With
// HP 30, power 10, skill 8, speed 9, luck 5, constitution 8 + 1 and defence 7 the score is 114 +
// 14 + 14 = 142.
int ArenaScore(const MapUnit* unit, bool otherUsesMagic) {
  int score = 2 * (UnitMaxHp(unit) + UnitPower(unit) + UnitSkill(unit) + UnitSpeed(unit)) + UnitLuck(unit) +
              ClassCon(unit) + CharacterCon(unit) + 2 * DefenceOf(unit, otherUsesMagic);
  if (UnitAbilities(unit) & kAbilityExtraPower) score += UnitPower(unit);
  return score;
}

// Does one balancing step on the opponent and returns true if the caller should measure again; the
// visiting unit is left alone. Scores of 200 and 150 differ by 25 percent and cause a step, while
// 200 and 160 differ by exactly 20 and end the loop.
bool BalanceArenaScores() {
  const int unitScore = ArenaScore(gArenaState.unit, gArenaState.opponentUsesMagic);
  const int opponentScore = ArenaScore(gArenaState.opponent, gArenaState.unitUsesMagic);
  const int larger = unitScore > opponentScore ? unitScore : opponentScore;
  const int difference = unitScore > opponentScore ? unitScore - opponentScore : opponentScore - unitScore;
  // Mended: two scores of 0 are level; nothing divides by the larger one.
  if (larger <= 0 || difference * 100 / larger <= kScoreTolerance) return false;
  MapUnit* opponent = gArenaState.opponent;
  int8_t* const stats[] = {&opponent->power,   &opponent->skill,      &opponent->speed,
                           &opponent->defense, &opponent->resistance, &opponent->luck};
  if (opponentScore > unitScore) {
    if (opponent->maxHp) {
      // HP falls with its maximum, so the opponent stays at full health.
      LowerNonZero(opponent->maxHp);
      LowerNonZero(opponent->hp);
    }
    for (int8_t* stat : stats) LowerNonZero(*stat);
  } else {
    // Below the ceilings one raise is worth 13 points of score: 4 from HP, 6 from power, skill and
    // speed, 2 from the defence that counts and 1 from luck.
    if (opponent->maxHp < kHpCeiling) {
      opponent->maxHp = static_cast<int8_t>(opponent->maxHp + 2);
      opponent->hp = static_cast<int8_t>(opponent->hp + 2);
    }
    for (int8_t* stat : stats) RaiseBelow(*stat, 1, kStatCeiling);
  }
  return true;
}

// Makes sure both fighters can hurt each other, testing each direction on its own. Returns true if
// either side needed a change, so the caller runs another round.
bool BalanceArenaDamage() {
  const MapUnit* unit = gArenaState.unit;
  MapUnit* opponent = gArenaState.opponent;
  bool changed = false;
  // With unit power 10, the opponent's defence 13 and HP 30, the estimate is 15 - 13 = 2, below 30
  // / 6 = 5. Defence drops to 9 and the next round measures 6.
  if (AttackOf(unit) - DefenceOf(opponent, gArenaState.unitUsesMagic) < UnitMaxHp(opponent) / 6) {
    int8_t& guard = gArenaState.unitUsesMagic ? opponent->resistance : opponent->defense;
    guard = static_cast<int8_t>(guard > 4 ? guard - 4 : 0);
    opponent->speed = static_cast<int8_t>(opponent->speed + 1);
    opponent->skill = static_cast<int8_t>(opponent->skill + 1);
    changed = true;
  }
  if (AttackOf(opponent) - DefenceOf(unit, gArenaState.opponentUsesMagic) >= UnitMaxHp(unit) / 6)
    return changed;
  // The stat ceilings of the score step do not apply here; the limit on rounds is the bound, so
  // power gains at most 15.
  opponent->power = static_cast<int8_t>(opponent->power + 3);
  opponent->speed = static_cast<int8_t>(opponent->speed + 2);
  opponent->skill = static_cast<int8_t>(opponent->skill + 2);
  gArenaState.opponentWeapon = static_cast<uint16_t>(UpgradeArenaWeapon(gArenaState.opponentWeapon));
  return true;
}

int UpgradeArenaWeapon(int item) {
  const int kind = item & 0xFF;
  // Stopping one byte early keeps the read of the following entry inside the table.
  for (int i = 0; i + 1 < kArenaUpgradeBytes && kArenaWeaponUpgrades[i] != 255; ++i) {
    if (kArenaWeaponUpgrades[i] != kind) continue;
    const int next = kArenaWeaponUpgrades[i + 1];
    return next && next != 255 ? ItemWithFullUses(next) : item;
  }
  return item;
}

// Scores of 142 and 180 give 800 + 10 * 19 = 990. A lead of 160 points or more for the unit brings
// the sum to 0 or less, and the wager becomes 1.
int ArenaWager(int unitScore, int opponentScore) {
  // The halved difference truncates towards zero, as the game divides.
  const int wager = kBaseWager + 10 * ((opponentScore - unitScore) / 2);
  return wager < 1 ? 1 : wager;
}

// The order matters: the unit's weapon type selects the class list, the chosen class gives the
// opponent's weapon type, and both types set the magic flags that the scoring and balancing read.
void SetupArenaOpponent(MapUnit* unit) {
  ArenaState& arena = gArenaState;
  arena.unit = unit;
  arena.opponent = &arena.opponentRecord;
  arena.unitClass = static_cast<uint8_t>(UnitClassNumber(unit));

  arena.unitWeaponType = static_cast<uint8_t>(ArenaWeaponTypeOfRanks(unit->weaponExp));
  const int klass = ChooseArenaClass(unit, arena.unitWeaponType);
  arena.opponentClass = static_cast<uint8_t>(klass);
  const ClassSheet* sheet = ClassSheetOf(klass);
  uint8_t classRanks[kArenaWeaponTypes] = {};
  if (sheet) {
    for (int type = 0; type < kArenaWeaponTypes; ++type) classRanks[type] = sheet->weaponExp[type];
  }
  arena.opponentWeaponType = static_cast<uint8_t>(ArenaWeaponTypeOfRanks(classRanks));
  arena.unitUsesMagic = UsesMagic(arena.unitWeaponType);
  arena.opponentUsesMagic = UsesMagic(arena.opponentWeaponType);

  arena.unitLevel = static_cast<uint8_t>(unit->level);
  // The draw is 0 to 8, so a level 10 unit meets levels 6 to 14. The seven veteran levels are
  // added after the floor of 1.
  int level = RandomBelow(kLevelSpread) + unit->level - 4;
  if (level < 1) level = 1;
  if ((unit->state >> kArenaMatchShift & 7) >= kVeteranMatches) level += kVeteranLevels;
  arena.opponentLevel = static_cast<uint8_t>(level);
  CreateArenaOpponent(klass, arena.opponentLevel);

  arena.unitWeapon = static_cast<uint16_t>(ArenaWeaponOfType(arena.unitWeaponType));
  arena.opponentWeapon = static_cast<uint16_t>(ArenaWeaponOfType(arena.opponentWeaponType));
  arena.distance = arena.unitWeaponType == kBowType || arena.opponentWeaponType == kBowType ? 2 : 1;

  // The work is done in the loop condition, which stops at the first call that finds nothing to
  // change.
  for (int round = 0; round < kScoreBalanceRounds && BalanceArenaScores(); ++round) {
  }
  for (int round = 0; round < kDamageBalanceRounds && BalanceArenaDamage(); ++round) {
  }

  // Scores and wager are taken after both balance loops, since the damage step can move the scores
  // apart again.
  arena.unitScore = static_cast<uint16_t>(ArenaScore(unit, arena.opponentUsesMagic));
  arena.opponentScore = static_cast<uint16_t>(ArenaScore(arena.opponent, arena.unitUsesMagic));
  arena.wager = static_cast<uint16_t>(ArenaWager(arena.unitScore, arena.opponentScore));
  arena.matchState = 0;
  arena.setUpMark = 1;

  // Checked last, because the damage step may have swapped the opponent's weapon for one further
  // along its run.
  arena.unitWeapon = UsableArenaWeapon(unit, arena.unitWeapon);
  arena.opponentWeapon = UsableArenaWeapon(arena.opponent, arena.opponentWeapon);
}

void PrepareArenaOpponent(MapUnit* unit) {
  // Must come before the set-up, which consumes random numbers.
  CaptureRandomState(&gActionData.secondRandom);
  SetupArenaOpponent(unit);
}

void PrepareArenaMatch(MapUnit* unit) {
  RestoreRandomState(&gActionData.secondRandom);
  SetupArenaOpponent(unit);
  // Must come after the set-up, whose draws would otherwise advance the state the suspended game
  // is to continue from.
  RestoreRandomState(&gActionData.savedRandom);
}

void RunArenaBattleRound() {
  // The suspend save below clears the just-resumed mark; what counts is
  // whether this exchange is the first since a resume.
  const bool resumed = gMapScreenState.resumed;
  // SetupArenaBattle reads this byte back as the opponent's HP after a resume, so it and the save
  // must come before the strikes are generated.
  gActionData.targetDetail = static_cast<uint8_t>(gBattleTarget.unit.hp);
  gActionData.suspendPoint = kSuspendPointArena;
  SaveSuspendedGame(3);
  GenerateBattleRounds();
  const bool opponentStands = gBattleTarget.unit.hp != 0;
  // The same rule as the duel's first exchange: a fallen opponent gives
  // experience, whichever exchange it fell in.
  if (!opponentStands) {
    ApplyArenaBattleExperience();
    RecordBattleDeath(&gBattleActor.unit, &gBattleTarget.unit);
  }
  // The fight runs on a copy of the unit, so the result has to be carried back after each
  // exchange.
  WriteArenaResultToUnit(gArenaState.unit, &gBattleActor);
  if (resumed && opponentStands) return;
  AddBattleToCharacterRecord(&gBattleActor.unit);
  AddBattleToCharacterRecord(&gBattleTarget.unit);
}

// Leaves out staves just as ArenaWeaponTypeOfRanks does, so a unit accepted here has a weapon type
// to fight with.
bool CanUnitFightInArena(const MapUnit* unit) {
  if (UnitStatusKind(unit) == kStatusSilence) return false;
  for (int type = 0; type < kArenaWeaponTypes; ++type) {
    if (type != kStaffType && unit->weaponExp[type]) return true;
  }
  return false;
}

int GetArenaValue() { return gArenaState.wager; }
int GetArenaMatchState() { return gArenaState.matchState; }
void SetArenaMatchState(int state) { gArenaState.matchState = static_cast<uint8_t>(state); }
