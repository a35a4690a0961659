/*
 * Carries out the steps of two summon scripts. For the phantom, SummonPhantom removes an earlier
 * one, builds a unit definition from the summoner's level and a random roll, and creates the unit;
 * WarpInPhantom shows the arrival on the action's target tile. For the monsters, an attempt picks
 * a free tile and scrolls to it, creates a unit there from a random template, then counts and
 * shows the arrival. The attempts share a SecondSummonState in the process's user area, which
 * StartSecondSummon must reset first and whose counts bound the loop.
 */
#include "mapplay/anims/summoning.h"

#include <cstring>

#include "data/unit_action_menu_data.h"
#include "engine/core/bit_field.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "mapplay/ai/ai_script_routines.h"
#include "mapplay/anims/event_map_effects.h"
#include "port/core/firmware.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

// --- The phantom -------------------------------------------------------------

constexpr int kPhantomRollRange = 101;  // 0..100
constexpr int kPhantomWeaponType = 2;
constexpr int kNoExpGain = 255;

// Only SummonPhantom writes it; the phantom is created from it.
UnitDefinition gPhantomDefinition;

struct PhantomItemStep {
  int belowRoll;  // the item when the roll is below this
  int item;
};

// By the summoner's level: the rarer items first, the common one otherwise.
struct PhantomLevelBand {
  int highestLevel;
  PhantomItemStep steps[3];
  int stepCount;
  int weaponExp;
};

constexpr int kCommonItem = 31;
// Searched from the top, so highestLevel must rise down the table.
constexpr PhantomLevelBand kPhantomBands[] = {
    {5, {}, 0, 31},
    {10, {{6, 39}}, 1, 71},
    {15, {{6, 39}, {26, 36}}, 2, 121},
    {20, {{6, 39}, {26, 36}, {37, 41}}, 3, 181},
};

const PhantomLevelBand* BandForLevel(int level) {
  for (const PhantomLevelBand& band : kPhantomBands) {
    if (level <= band.highestLevel) return &band;
  }
  return nullptr;  // above 20: no item, the weapon experience kept
}

// The first step whose limit is above the roll wins, so the limits must rise within a band. At
// level 12 a roll of 3 gives item 39, 10 gives 36 and 30 gives the common 31.
int PhantomItem(int level, int roll) {
  const PhantomLevelBand* band = BandForLevel(level);
  if (!band) return 0;
  for (int i = 0; i < band->stepCount; ++i) {
    if (roll < band->steps[i].belowRoll) return band->steps[i].item;
  }
  return kCommonItem;
}

int PhantomOf(int summoner) {
  for (const SummonPair& pair : SummonPairTable) {
    if (pair.summoner == summoner) return pair.summoned;
  }
  return 0;
}

// Definition word: auto-level bit, side, level, column and row.
uint32_t DefinitionWord(int side, int level, int column, int row) {
  // Each value is masked to its field so that it cannot spill into the next: side in bits 1-2,
  // level in 3-7, column in 8-13, row in 14-19. Level 10 at column 5, row 7 on side 0 gives 80 +
  // 1280 + 114688, plus the auto-level bit.
  return kDefinitionAutoLevel | static_cast<uint32_t>(side & 3) << 1 |
         static_cast<uint32_t>(level & 31) << 3 | static_cast<uint32_t>(column & 63) << 8 |
         static_cast<uint32_t>(row & 63) << 14;
}

// --- The monsters --------------------------------------------------------------

constexpr uint32_t kMonsterDefinitionAddress = 0x03001C50;  // the copy that is changed and created
// The bits above DefinitionWord's fields, so these parts of a template survive while its side,
// level and position are replaced.
constexpr uint32_t kKeptTemplateBits = 0xFFF00000;          // bits 20..31
constexpr int kEnemySide = 2;

UnitDefinition* MonsterDefinition() { return ConsoleAddress<UnitDefinition>(kMonsterDefinitionAddress); }

SecondSummonState* SpawnState(Proc* proc) { return ProcUserArea<SecondSummonState>(proc); }

int CountEnemies() {
  int count = 0;
  for (int id = kFirstEnemyId; id <= kLastEnemyId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) ++count;
  }
  return count;
}

// The bounds test comes first because the grids are indexed right after it. Under fog the cell
// must also be visible, and the terrain is judged for the summoner, not for the monster that will
// stand there.
bool CellFree(const MapUnit* summoner, int column, int row) {
  if (column < 0 || row < 0 || column >= gBattleMapGrids.width || row >= gBattleMapGrids.height) return false;
  if (gBattleMapGrids.UnitMap[row][column]) return false;
  if (gPlayState.fogVision && !gBattleMapGrids.FogMap[row][column]) return false;
  return CanUnitEnterTerrain(summoner, gBattleMapGrids.TerrainMap[row][column]);
}

}  // namespace

void SummonPhantom(Proc*) {
  // Drawn before the phantom is looked up, so the secondary sequence advances even when the
  // summoner has none.
  const int roll = BiosModulo(static_cast<int32_t>(NextSecondaryRandom()), kPhantomRollRange);
  const MapUnit* summoner = ActiveUnit();
  const int phantom = PhantomOf(UnitCharacterNumber(summoner));
  if (!phantom) return;

  // Kept: only the player slots are searched, so the phantom of a summoner
  // on another side stays and is only set up again below.
  for (int id = 1; id < kSideOther; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && UnitCharacterNumber(unit) == phantom) WipeUnitRecord(unit);
  }

  const int level = summoner->level;
  UnitDefinition& definition = gPhantomDefinition;
  std::memset(&definition, 0, sizeof definition);
  definition.character = static_cast<uint8_t>(phantom);
  definition.unitClass = kPhantomClass;
  WriteBitField(definition.word, 0, 32,
                DefinitionWord(summoner->id >> 6, level, gActionData.targetX, gActionData.targetY));
  definition.items[0] = static_cast<uint8_t>(PhantomItem(level, roll));

  if (!FindUnitByCharacter(phantom)) {
    // The creation's levelling may use the battle units; the animation
    // still shows the summoner from them.
    const BattleUnit saved = gBattleActor;
    LoadUnitDefinition(&definition);
    gBattleActor = saved;
  }

  MapUnit* unit = FindUnitByCharacter(phantom);
  if (!unit) return;
  // Of the four values cleared here, only index 2 is raised again, for example to 121 at level 12.
  // The level is then set in full, as the definition carries only its low five bits.
  for (int type = 0; type < 4; ++type) unit->weaponExp[type] = 0;
  unit->level = static_cast<int8_t>(level);
  unit->exp = kNoExpGain;
  if (const PhantomLevelBand* band = BandForLevel(level)) {
    unit->weaponExp[kPhantomWeaponType] = static_cast<uint8_t>(band->weaponExp);
  }
}

void WarpInPhantom(Proc* proc) { StartWarpInEffect(proc, gActionData.targetX, gActionData.targetY); }

void StartSecondSummon(Proc* proc) {
  SecondSummonState* state = SpawnState(proc);
  state->spawned = 0;
  state->failures = 0;
}

void SpawnMonsterNearPoint(Proc* proc, int column, int row, int failureLabel) {
  SecondSummonState* state = SpawnState(proc);
  // The fourth failure in a row still jumps to failureLabel; the attempt after it ends the summon.
  // With exactly 40 enemies a monster may still be raised.
  if (CountEnemies() > kSummonEnemyLimit || state->spawned >= kMaxSummonedMonsters ||
      state->failures >= kMaxSummonFailures) {
    ProcGotoLabel(proc, kSummonLabelEnd);
    return;
  }
  int x = 0;
  int y = 0;
  if (PickRandomFreeTileNear(column, row, &x, &y) == kNoFreeTile) {
    ++state->failures;
    ProcGotoLabel(proc, static_cast<int16_t>(failureLabel));
    return;
  }
  state->column = x;
  state->row = y;
  StartCameraScrollTo(proc, x, y);
}

// Collects the free cells of the 3 by 3 box, centre included, and draws one of them. Terrain is
// judged for the unit in gBattleActor, so that must hold the summoner. With no free cell nothing
// is drawn and the outputs stay untouched.
int PickRandomFreeTileNear(int column, int row, int* outColumn, int* outRow) {
  constexpr int kBoxCells = 9;
  int candidatesX[kBoxCells];
  int candidatesY[kBoxCells];
  int count = 0;
  const MapUnit* summoner = &gBattleActor.unit;
  for (int y = row - 1; y <= row + 1; ++y) {
    for (int x = column - 1; x <= column + 1; ++x) {
      if (!CellFree(summoner, x, y)) continue;
      candidatesX[count] = x;
      candidatesY[count] = y;
      ++count;
    }
  }
  if (count == 0) return kNoFreeTile;
  const int pick = RandomBelow(count);
  *outColumn = candidatesX[pick];
  *outRow = candidatesY[pick];
  return 1;
}

void LoadRandomMonsterTemplate(Proc* proc) {
  const SecondSummonState* state = SpawnState(proc);
  const int r = BiosModulo(static_cast<int32_t>(NextSecondaryRandom()), kMonsterTemplateCount);
  const uint32_t address = kSecondSummonTemplates + static_cast<uint32_t>(r) * sizeof(UnitDefinition);
  if (!IsInstalledRomRange(address, sizeof(UnitDefinition))) {
    static bool logged = false;
    if (!logged) LogWarning("summon: monster template %d lies outside the ROM; none is created", r);
    logged = true;
    return;
  }
  // The template lies in ROM, so it is changed in a RAM copy. The draw also sets the level:
  // template 0 gives 5, template 10 gives 15.
  UnitDefinition* definition = MonsterDefinition();
  std::memcpy(definition, ConsoleAddress<const UnitDefinition>(address), sizeof *definition);
  // A template without a character ends the list: nothing to create.
  if (!definition->character) return;
  const uint32_t kept = UnitDefinitionWord(definition) & kKeptTemplateBits;
  WriteBitField(definition->word, 0, 32,
                kept | DefinitionWord(kEnemySide, kMonsterBaseLevel + r, state->column, state->row));
  LoadUnitDefinition(definition);
}

void SpawnMonsterEffect(Proc* proc) {
  SecondSummonState* state = SpawnState(proc);
  // Counts without checking that a unit was created, so the loop still ends when a template gave
  // none. Clearing failures keeps that count to failures in a row.
  ++state->spawned;
  state->failures = 0;
  StartWarpInEffect(proc, state->column, state->row);
}

void RepeatSecondSummon(Proc* proc) {
  // When no tile is ever free, spawned never reaches the limit and the failure count in
  // SpawnMonsterNearPoint ends the loop instead.
  if (SpawnState(proc)->spawned < kMaxSummonedMonsters) ProcGotoLabel(proc, 0);
}
