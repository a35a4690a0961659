// Summoning: the phantom's level, item and weapon experience, the re-cast
// that replaces a player's phantom, the free-tile pick around a point, and
// the second summon's loop with its three endings and its monsters.
#include "mapplay/anims/summoning.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "mapplay/anims/map_action_anims.h"
#include "mapplay/anims/map_battle.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "tests/harness/map/battle_map_fixture.h"

namespace {

// The second summon's points lie four tiles from the summoner at (10, 10), and monsters land up to
// one tile further, so coordinates 5 to 15 must be on the map.
constexpr int kSummoningMapSide = 20;
constexpr int kOpenTerrain = 1;
constexpr int kWallTerrain = 2;
constexpr int kSummonerClass = 1;
constexpr int kPlainCharacter = 1;
constexpr int kSummoner = 24;  // summons character 63
constexpr int kPhantom = 63;
// The address from which the second summon reads its monster templates. The tests place their own
// bytes there.
constexpr uint32_t kTemplatesRom = 0x08FCE1F0;
constexpr int kFirstMonsterCharacter = 100;  // template r has character 100 + r

// Raised by the endHud hook in RunSummon. It must be false before each run, or RunSummon takes the
// ending as reached at frame 0.
bool gSummonEnded = false;

// Counts the units of a character in every slot.
int CountCharacter(int character) {
  int count = 0;
  // Unit numbers start at 1, so slot 0 is not looked at.
  for (int id = 1; id < kUnitSlotCount; ++id) {
    if (UnitCharacterNumber(UnitBySlot(id)) == character) ++count;
  }
  return count;
}

// The first value of the secondary generator modulo `modulus` after seeding
// with the seed returned is `wanted`.
uint32_t SecondarySeedGiving(int modulus, int wanted) {
  // The search has no upper bound, so `wanted` must lie in 0 to modulus - 1. For a roll out of 101
  // that is 0 to 100.
  for (uint32_t seed = 1;; ++seed) {
    SeedSecondaryRandom(seed);
    if (static_cast<int>(NextSecondaryRandom() % static_cast<uint32_t>(modulus)) == wanted) {
      // The test draw has moved the generator on. Seeding again puts it back, so the next draw by
      // the code under test is the wanted one.
      SeedSecondaryRandom(seed);
      return seed;
    }
  }
}

// The ROM image is filled in SetUp but not installed, because some tests still add templates. Each
// test calls rom_.Install() itself before it looks up a sheet or places a unit.
class SummoningTest : public BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    ProcSystemInit();
    ResetSpriteAnimPool();
    ResetSpriteLists();
    MoveUnitClearSlots();
    ClearTrapList();
    MakeMap(kSummoningMapSide, kSummoningMapSide);
    gPlayState = {};
    logicLock = 0;
    std::memset(&gMapAnimState, 0, sizeof gMapAnimState);
    std::memset(&gBattleActor, 0, sizeof gBattleActor);
    std::memset(&gActionData, 0, sizeof gActionData);

    // Each terrain costs 1 to enter except the wall, whose -1 makes it impassable. The same table
    // serves for all three cost sets of the class, and the class is put into the ROM once it has
    // them.
    std::array<int8_t, rules_rom::kTerrainCount> costs;
    costs.fill(1);
    costs[kWallTerrain] = -1;
    ClassSheet walker = Class(kSummonerClass);
    rom_.AddClassMoveCosts(walker, costs, costs, costs);
    rom_.PutClass(kSummonerClass, walker);
    rom_.PutClass(kPhantomClass, Class(kPhantomClass));
    for (int character : {kPlainCharacter, kSummoner, 31, 35}) {
      rom_.PutCharacter(character, Character(character, kSummonerClass));
    }
    for (int character : {kPhantom, 62, 59})
      rom_.PutCharacter(character, Character(character, kPhantomClass));
    for (int r = 0; r < kMonsterTemplateCount; ++r) {
      rom_.PutCharacter(kFirstMonsterCharacter + r, Character(kFirstMonsterCharacter + r, kSummonerClass));
    }
    // These are the four items a phantom can carry in the level table below. They are of weapon
    // type 2, the index at which the phantom's weapon experience is expected.
    for (int kind : {31, 36, 39, 41}) rom_.PutItem(kind, Item(kind, kItemWeapon, 2, 40, 10));
    // Fixed seeds make each test draw the same numbers on every run.
    SeedRandom(0);
    SeedSecondaryRandom(1);
    gSummonEnded = false;
  }

  void TearDown() override {
    // RunSummon leaves this pointing at its own table of hooks, which must not stay in force for
    // later tests.
    gMapAnimServices = nullptr;
    BattleMapTest::TearDown();
  }

  // Eleven templates: character 100 + r, class 1, and words whose level,
  // side and tile are wrong until the summon replaces them; bit 21 (the
  // drop flag) must stay.
  void PutTemplates() {
    // The eleven records lie one after another, template r at r times the record size. Bytes not
    // written stay zero.
    std::vector<uint8_t> bytes(kMonsterTemplateCount * sizeof(UnitDefinition), 0);
    for (int r = 0; r < kMonsterTemplateCount; ++r) {
      UnitDefinition definition{};
      definition.character = static_cast<uint8_t>(kFirstMonsterCharacter + r);
      definition.unitClass = kSummonerClass;
      // Fills the whole 32-bit word with the drop flag plus all ones in bits 1-2 (side), 3-7
      // (level), 8-13 and 14-19 (tile). A field the summon failed to replace would show up as side
      // 3, level 31 or tile 63.
      WriteBitField(definition.word, 0, 32, kDefinitionDrop | 3u << 1 | 31u << 3 | 63u << 8 | 63u << 14);
      std::memcpy(bytes.data() + r * sizeof definition, &definition, sizeof definition);
    }
    // Takes effect with the next rom_.Install(), so the templates must be put first.
    rom_.PutBytes(kTemplatesRom, bytes);
  }

  // The summoner as the active unit and the actor battle unit.
  MapUnit* PlaceSummoner(int id, int character, int level, int x, int y) {
    // The slot number also decides the summoner's side: 0x01 is a player unit, 0x81 an enemy.
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(kSummonerClass);
    unit->level = static_cast<int8_t>(level);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = unit->hp = 20;
    SetActiveUnitPointer(unit);
    // This is a copy, so later changes to the map unit, such as a new level, do not reach the
    // actor battle unit.
    gBattleActor.unit = *unit;
    // Done last, once the position is set, so that the summoner's own tile counts as occupied.
    RefreshUnitAndFogMaps();
    return unit;
  }

  // Enemies off the map: they count, but take no tile.
  static void AddOffMapEnemies(int count) {
    // The slots are filled from the first enemy slot upward without being wiped, so the caller
    // clears the unit records beforehand.
    for (int n = 0; n < count; ++n) {
      MapUnit* unit = UnitBySlot(kSideEnemy + 1 + n);
      unit->character = CharacterSheetOf(kPlainCharacter);
      unit->unitClass = ClassSheetOf(kSummonerClass);
      unit->x = 255;
      unit->y = 255;
    }
  }

  static void FillBox(int x, int y, int terrain) {
    // Covers the point and its eight neighbours with no bounds check, so the centre must be at
    // least one tile inside the map edge.
    for (int row = y - 1; row <= y + 1; ++row) {
      for (int column = x - 1; column <= x + 1; ++column)
        gBattleMapGrids.TerrainMap[row][column] = static_cast<uint8_t>(terrain);
    }
  }

  // Runs a summon script until its common ending begins; the frames taken
  // (0 when it got there while starting), -1 when it never does. The state
  // it had then goes to `state`.
  static int RunSummon(const ProcCommand* script, SecondSummonState* state = nullptr) {
    // Static because gMapAnimServices keeps pointing at it after the function returns. It is
    // refilled from the defaults on each call.
    static MapAnimServices services;
    services = kMapAnimDefaultServices;
    // The ending calls this service, which makes it the signal to stop on. The service is a plain
    // function pointer, so the lambda cannot capture and has to report through the global flag.
    services.endHud = [] { gSummonEnded = true; };
    services.startHud = [](Proc*) {};
    services.startExpBar = [](Proc*) {};
    gMapAnimServices = &services;
    MapAnimActor& actor = gMapAnimState.actors[0];
    actor.unit = &gBattleActor.unit;
    actor.battleUnit = &gBattleActor;
    actor.hp = actor.maxHp = 20;
    gMapAnimState.actorCount = 1;
    gMapAnimState.mode = kMapAnimOneSided;

    Proc* proc = ProcSpawn(script, 3);
    // Spawning already runs the script up to its first wait, so round 0 checks the flag before any
    // frame is stepped. That is how a summon with nothing to show returns 0.
    for (int frame = 0; frame <= 2000; ++frame) {
      if (frame > 0) {
        // The sprite lists are emptied before each step so that entries do not pile up over a long
        // run.
        ResetSpriteLists();
        ProcRunTree(gProcTreeRoots[3]);
      }
      if (gSummonEnded) {
        // Copied out before the process is ended, as its user area may not be relied on
        // afterwards. Only pass `state` with the second summon's script, whose area has this
        // layout.
        if (state) *state = *ProcUserArea<SecondSummonState>(proc);
        // Ending the process here keeps the rest of the common ending from running, so the caller
        // sees things as they were when it began.
        ProcTerminate(proc);
        return frame;
      }
    }
    return -1;
  }

  // The monsters on the map, by their template.
  static std::vector<const MapUnit*> Monsters() {
    std::vector<const MapUnit*> monsters;
    for (int id = kSideEnemy + 1; id < kSideFourth; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      const int character = UnitCharacterNumber(unit);
      // Template characters are 100 to 110. The filler enemies have character 1 and are left out.
      if (character >= kFirstMonsterCharacter && character < kFirstMonsterCharacter + kMonsterTemplateCount) {
        monsters.push_back(unit);
      }
    }
    return monsters;
  }
};

TEST_F(SummoningTest, ThePhantomsItemAndWeaponExperienceFollowTheSummonersLevel) {
  struct Case {
    const char* name;
    int level;
    // The first draw modulo 101. At level 8 a roll of 5 gives item 39 and a roll of 6 gives item
    // 31, so 5 is the last roll that wins the rarer item.
    int roll;
    int item;  // 0: none
    int weaponExp;
  };
  const Case cases[] = {
      {"level 5", 5, 3, 31, 31},
      {"level 8, roll 5", 8, 5, 39, 71},
      {"level 8, roll 6", 8, 6, 31, 71},
      {"level 12, roll 10", 12, 10, 36, 121},
      {"level 12, roll 26", 12, 26, 31, 121},
      {"level 18, roll 36", 18, 36, 41, 181},
      {"level 20, roll 37", 20, 37, 31, 181},
      {"level 21", 21, 0, 0, 0},
  };
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    PlaceSummoner(0x01, kSummoner, c.level, 5, 5);
    gActionData.targetX = 6;
    gActionData.targetY = 5;
    // Seeded directly before the cast, so the summon's first secondary draw is the roll of this
    // case.
    SecondarySeedGiving(101, c.roll);
    SummonPhantom(nullptr);

    const MapUnit* phantom = FindUnitByCharacter(kPhantom);
    ASSERT_NE(phantom, nullptr);
    EXPECT_LT(phantom->id, kSideOther) << "a player summoner's phantom is on the player side";
    EXPECT_EQ(UnitClassNumber(phantom), kPhantomClass);
    EXPECT_EQ(phantom->x, 6);
    EXPECT_EQ(phantom->y, 5);
    EXPECT_EQ(phantom->level, c.level);
    EXPECT_EQ(phantom->exp, 255) << "a phantom gains no experience";
    // At level 21 the phantom still appears, but with an empty first item slot and no weapon
    // experience.
    EXPECT_EQ(ItemIndexOf(phantom->items[0]), c.item);
    EXPECT_EQ(phantom->items[1], 0);
    const uint8_t weaponExp[4] = {0, 0, static_cast<uint8_t>(c.weaponExp), 0};
    for (int type = 0; type < 4; ++type) EXPECT_EQ(phantom->weaponExp[type], weaponExp[type]) << type;
  }
}

TEST_F(SummoningTest, ARecastReplacesAPlayersPhantomButNotAnEnemys) {
  struct Case {
    const char* name;
    int summonerId;
    int phantomX;  // after the second cast at (8, 2)
    int phantomY;
  };
  const Case cases[] = {
      {"player summoner", 0x01, 8, 2},
      // Kept: only the player slots are cleared, so the enemy's phantom
      // stays where it was and is set up again.
      {"enemy summoner", 0x81, 2, 2},
  };
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    MapUnit* summoner = PlaceSummoner(c.summonerId, kSummoner, 5, 5, 5);
    gActionData.targetX = 2;
    gActionData.targetY = 2;
    SummonPhantom(nullptr);
    ASSERT_EQ(CountCharacter(kPhantom), 1);
    EXPECT_EQ(FindUnitByCharacter(kPhantom)->id & kSideMask, c.summonerId & kSideMask);

    // Changed on the map unit only, not in the battle unit's copy. The second phantom's level 12
    // shows that the summon reads the map unit.
    summoner->level = 12;
    gActionData.targetX = 8;
    gActionData.targetY = 2;
    SummonPhantom(nullptr);
    // The count stays at one for both sides: the player's old phantom is removed before the new
    // one is made, and the enemy's is used again.
    ASSERT_EQ(CountCharacter(kPhantom), 1);
    const MapUnit* phantom = FindUnitByCharacter(kPhantom);
    EXPECT_EQ(phantom->x, c.phantomX);
    EXPECT_EQ(phantom->y, c.phantomY);
    // Level and weapon experience are renewed even for the enemy's phantom that did not move:
    // level 12 gives 121, where the first cast at level 5 gave 31.
    EXPECT_EQ(phantom->level, 12);
    EXPECT_EQ(phantom->weaponExp[2], 121);
  }
}

TEST_F(SummoningTest, ASummonerWithoutAPhantomCreatesNothing) {
  rom_.Install();
  PlaceSummoner(0x01, kPlainCharacter, 10, 5, 5);
  gActionData.targetX = 6;
  gActionData.targetY = 5;
  SummonPhantom(nullptr);
  // Starts at 2 because slot 1 holds the summoner.
  for (int id = 2; id < kUnitSlotCount; ++id) EXPECT_EQ(UnitCharacterNumber(UnitBySlot(id)), 0) << id;
}

TEST_F(SummoningTest, TheSummonScriptShowsThePhantomAtTheTargetTile) {
  rom_.Install();
  PlaceSummoner(0x01, kSummoner, 5, 5, 5);
  gActionData.targetX = 5;
  gActionData.targetY = 6;
  EXPECT_GE(RunSummon(kMapAnimSummonScript), 5);
  const MapUnit* phantom = FindUnitByCharacter(kPhantom);
  ASSERT_NE(phantom, nullptr);
  // The grids are indexed row first, so the target (5, 6) is UnitMap[6][5].
  EXPECT_EQ(gBattleMapGrids.UnitMap[6][5], phantom->id);
  EXPECT_EQ(logicLock, 1) << "the game logic stays paused until the common ending resumes it";
}

TEST_F(SummoningTest, AFreeTileIsOnTheMapEmptyVisibleAndPassable) {
  enum Blocker { kUnit, kSummoningWall, kFog, kSummoningNone };
  struct Case {
    const char* name;
    int x, y;  // the point
    Blocker blocker;
    bool fog;
    // -2 marks the case in which nothing is really blocked and any of the nine cells may be
    // picked.
    int freeX, freeY;  // the one cell left; -1: none
  };
  const Case cases[] = {
      {"units", 5, 5, kUnit, false, 6, 6},
      {"walls", 5, 5, kSummoningWall, false, 4, 4},
      {"fog", 5, 5, kFog, true, 5, 6},
      {"an unseen cell without fog", 5, 5, kFog, false, -2, -2},
      {"top left corner", 0, 0, kUnit, false, 1, 1},
      {"bottom right corner", kSummoningMapSide - 1, kSummoningMapSide - 1, kUnit, false,
       kSummoningMapSide - 2, kSummoningMapSide - 2},
      {"all blocked", 5, 5, kSummoningWall, false, -1, -1},
  };
  rom_.Install();
  // Whether a tile is passable depends on the actor battle unit's class, so it needs the class for
  // which the wall costs -1.
  gBattleActor.unit.unitClass = ClassSheetOf(kSummonerClass);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new map for each case removes the blockers the previous one placed.
    MakeMap(kSummoningMapSide, kSummoningMapSide);
    gPlayState.fogVision = c.fog ? 3 : 0;
    // Blocks the point and all its neighbours except the one free cell, which leaves the random
    // pick a single possible result. Neighbours off the map are skipped; they must not be written
    // here nor picked by the function.
    for (int y = c.y - 1; y <= c.y + 1; ++y) {
      for (int x = c.x - 1; x <= c.x + 1; ++x) {
        if (x < 0 || y < 0 || x >= kSummoningMapSide || y >= kSummoningMapSide ||
            (x == c.freeX && y == c.freeY))
          continue;
        // Any nonzero entry makes a tile occupied; no unit record is needed behind it.
        if (c.blocker == kUnit) gBattleMapGrids.UnitMap[y][x] = 0x41;
        if (c.blocker == kSummoningWall) gBattleMapGrids.TerrainMap[y][x] = kWallTerrain;
        if (c.blocker == kFog) gBattleMapGrids.FogMap[y][x] = 0;
      }
    }
    int x = -1;
    int y = -1;
    if (c.freeX == -2) {
      // Without fog the fog grid is not consulted: any of the nine.
      EXPECT_EQ(PickRandomFreeTileNear(c.x, c.y, &x, &y), 1);
      EXPECT_LE(std::abs(x - c.x), 1);
      EXPECT_LE(std::abs(y - c.y), 1);
    } else if (c.freeX < 0) {
      EXPECT_EQ(PickRandomFreeTileNear(c.x, c.y, &x, &y), kNoFreeTile);
    } else {
      EXPECT_EQ(PickRandomFreeTileNear(c.x, c.y, &x, &y), 1);
      EXPECT_EQ(x, c.freeX);
      EXPECT_EQ(y, c.freeY);
    }
  }
}

TEST_F(SummoningTest, TheSecondSummonEndsAtEightMonstersFourFailuresOrPastFortyEnemies) {
  enum Ground { kOpen, kAllBlocked, kOneCellBelow };
  struct Case {
    const char* name;
    // The limit is tested before each spawn and monsters count too. From 39 enemies the first
    // spawn makes 40, which is not past the limit, the second makes 41, and the loop stops with 2
    // monsters.
    int enemies;
    Ground ground;
    int monsters;
    int spawned;
    // With one free cell, the first pass gives one monster and three failures. The cell is then
    // taken, so the next pass brings the fourth failure and the loop ends with 1 spawned.
    int failures;
  };
  const Case cases[] = {
      {"open ground", 0, kOpen, 8, 8, 0},
      {"39 enemies", 39, kOpen, 2, 2, 0},
      {"40 enemies", 40, kOpen, 1, 1, 0},
      {"41 enemies", 41, kOpen, 0, 0, 0},
      {"one free cell below", 0, kOneCellBelow, 1, 1, 4},
      // Four failures in the first pass: the loop goes round once more and
      // ends at that pass's first point.
      {"all points blocked", 0, kAllBlocked, 0, 0, 4},
  };
  PutTemplates();
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a clean process system and empty unit slots, because enemies and monsters
    // left from the last one would count towards the limit.
    ProcSystemInit();
    WipeAllUnitRecords();
    MakeMap(kSummoningMapSide, kSummoningMapSide);
    logicLock = 0;
    gSummonEnded = false;
    if (c.ground != kOpen) {
      // One 3 by 3 box of wall around each of the four points, so no point has a tile to offer.
      // The summoner at (10, 10) stands outside all of them.
      FillBox(10, 14, kWallTerrain);
      FillBox(14, 10, kWallTerrain);
      FillBox(6, 10, kWallTerrain);
      FillBox(10, 6, kWallTerrain);
    }
    // Reopens (11, 15), a corner of the box around (10, 14), which spans x 9 to 11 and y 13 to 15.
    if (c.ground == kOneCellBelow) gBattleMapGrids.TerrainMap[15][11] = kOpenTerrain;
    PlaceSummoner(0x01, kSummoner, 10, 10, 10);
    AddOffMapEnemies(c.enemies);

    SecondSummonState state{};
    const int frames = RunSummon(kMapAnimSecondSummonScript, &state);
    ASSERT_GE(frames, 0);
    // Checked apart from `spawned`, which counts attempts that found a tile even if no unit came
    // of them.
    EXPECT_EQ(static_cast<int>(Monsters().size()), c.monsters);
    EXPECT_EQ(state.spawned, c.spawned);
    EXPECT_EQ(state.failures, c.failures);
    if (c.spawned == 0) {
      EXPECT_EQ(frames, 0) << "nothing to wait for";
    }
    if (c.ground == kOneCellBelow) {
      ASSERT_EQ(Monsters().size(), 1u);
      EXPECT_EQ(Monsters()[0]->x, 11);
      EXPECT_EQ(Monsters()[0]->y, 15);
    }
  }
}

TEST_F(SummoningTest, MonstersTakeLevelFivePlusTheirTemplateAroundTheFourPoints) {
  PutTemplates();
  rom_.Install();
  PlaceSummoner(0x01, kSummoner, 10, 10, 10);
  SeedSecondaryRandom(77);
  ASSERT_GE(RunSummon(kMapAnimSecondSummonScript), 0);
  const std::vector<const MapUnit*> monsters = Monsters();
  ASSERT_EQ(monsters.size(), 8u);
  const int points[4][2] = {{10, 14}, {14, 10}, {6, 10}, {10, 6}};
  int perPoint[4] = {};
  for (const MapUnit* monster : monsters) {
    // The template is recovered from the character number, so the expected level can be worked out
    // whichever templates the random draws chose.
    const int r = UnitCharacterNumber(monster) - kFirstMonsterCharacter;
    SCOPED_TRACE(r);
    EXPECT_EQ(monster->level, kMonsterBaseLevel + r);
    // The template words ask for side 3, so this shows that the summon replaces the side.
    EXPECT_EQ(monster->id & kSideMask, kSideEnemy);
    EXPECT_TRUE(monster->state & kUnitDefinitionFlag) << "the template's own bits stay";
    for (int p = 0; p < 4; ++p) {
      // The boxes around the points do not overlap, so a monster is counted for one point at most,
      // and two at each point accounts for all eight.
      if (std::abs(monster->x - points[p][0]) <= 1 && std::abs(monster->y - points[p][1]) <= 1) ++perPoint[p];
    }
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(perPoint[p], 2) << "two passes of the four points, point " << p;
}

// The case without templates has to run first, since bytes put into rom_ stay there for the cases
// that follow.
TEST_F(SummoningTest, TemplatesWithoutACharacterOrOutsideTheRomCreateNothing) {
  struct Case {
    const char* name;
    bool blankTemplates;  // else the ROM ends before the templates
  };
  const Case cases[] = {
      {"no templates in the ROM", false},
      {"blank templates", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    WipeAllUnitRecords();
    gSummonEnded = false;
    logicLock = 0;
    if (c.blankTemplates) {
      // All-zero records have character 0, so the templates can be read but name nobody to create.
      rom_.PutBytes(kTemplatesRom, std::vector<uint8_t>(kMonsterTemplateCount * sizeof(UnitDefinition), 0));
    }
    rom_.Install();
    PlaceSummoner(0x01, kSummoner, 10, 10, 10);
    SecondSummonState state{};
    ASSERT_GE(RunSummon(kMapAnimSecondSummonScript, &state), 0);
    EXPECT_EQ(state.spawned, 8) << "the attempts still count";
    // Looks at the enemy slots directly, as Monsters() would pass over a unit whose character is
    // outside 100 to 110.
    for (int id = kSideEnemy + 1; id < kSideFourth; ++id)
      EXPECT_EQ(UnitCharacterNumber(UnitBySlot(id)), 0) << id;
  }
}

}  // namespace
