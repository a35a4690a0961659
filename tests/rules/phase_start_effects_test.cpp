// The phase-start effects and the timed traps: who is listed, what each
// unit gets, the defeats recorded before anything is shown, and what the
// displays skip.
#include "rules/phase_start_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/text/font.h"
#include "mapplay/menus/target_candidates.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/traps.h"
#include "tests/harness/map/map_fixture.h"
#include "tests/harness/map_effect_rom.h"
#include "tests/harness/save/faulty_save_ram.h"

namespace {

using Candidate = std::tuple<int, int, int, int>;  // x, y, unit id, extra

constexpr uint32_t kHealTable = 0x08F089E0;
constexpr uint32_t kCureTable = 0x08F08A21;
constexpr int kHealTerrain = 3;
constexpr int kCureTerrain = 4;
constexpr int kHealAndCureTerrain = 5;
constexpr int kRecoverySound = 170;
constexpr uint32_t kSoundEffectsOff = 1u << 9;

const ProcCommand kIdleScript[] = {ProcCmdHalt(), ProcCmdEnd()};

class PhaseStartTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    ProcSystemInit();
    InitDefaultFont();  // the trap hits show HP windows
    CharacterSheet sheet = Character(1, 1);
    sheet.affinity = 1;  // keeps a play record
    rom_.PutCharacter(1, sheet);
    rom_.PutClass(1, Class(1));
    rom_.PutClass(52, Class(52));
    rom_.Builder().Put8(kHealTable + kHealTerrain, 20);
    rom_.Builder().Put8(kHealTable + kHealAndCureTerrain, 10);
    rom_.Builder().Put8(kCureTable + kCureTerrain, 1);
    rom_.Builder().Put8(kCureTable + kHealAndCureTerrain, 1);
    MapPlan plan;
    plan.width = 40;  // room for the camera to move
    plan.height = 30;
    AddChapterMap(0, plan);
    AddSilentSounds({kRecoverySound});
    PutEndingTrapEffectAnimations(rom_.Builder());  // the trap effects wait for theirs
    StderrCapture log;
    LoadMap(0);
    gPlayState.phase = 0;
  }

  static MapUnit* Place(int id, int x, int y, int hp, int status = 0) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(1);
    unit->unitClass = ClassSheetOf(1);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    unit->maxHp = 40;
    unit->hp = static_cast<int8_t>(hp);
    if (status) ApplyUnitStatus(unit, status);
    return unit;
  }

  static void SetTerrain(int x, int y, int terrain) {
    gBattleMapGrids.TerrainMap[y][x] = static_cast<uint8_t>(terrain);
  }

  static std::vector<Candidate> Candidates() {
    std::vector<Candidate> list;
    for (int n = 0; n < CountTargetCandidates(); ++n) {
      const TargetCandidate* c = GetTargetCandidate(n);
      list.emplace_back(c->x, c->y, c->unitId, c->extra);
    }
    return list;
  }

  // Runs a phase process as a blocking child in the logic tree until it
  // ends, the trees stepped as the main loop steps them: the map
  // animations it starts pause the logic tree while they play.
  static void Run(const ProcCommand* script) {
    Proc* parent = ProcSpawn(kIdleScript, 2);
    ProcSpawnBlocking(script, parent);
    for (int frame = 0; frame < 10000 && parent->holdCount; ++frame) {
      for (const int tree : {1, 2, 3, 5, 4, 0}) {
        if (tree != 2 || logicLock == 0) ProcRunTree(gProcTreeRoots[tree]);
      }
    }
    ASSERT_EQ(parent->holdCount, 0);
  }

  static uint32_t RecordOf(RecordField field) { return ReadRecordField(GetCharacterRecord(1), field); }
};

TEST_F(PhaseStartTest, StoneEndingLetsTheUnitActAgain) {
  struct Case {
    const char* name;
    int status;
    bool actsAgain;
  };
  const std::vector<Case> cases = {
      {"stone", 11, true}, {"fresh stone", 13, true}, {"sleep", 2, false}, {"poison", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Place(1, 3, 3, 30, c.status);
    unit->state |= 0x442;
    BeginTargetCandidates(0, 0);
    AddTargetCandidate(3, 3, 1, 0);
    Run(kStatusExpiryProcScript);
    EXPECT_EQ(UnitStatusKind(unit), 0);
    EXPECT_EQ(unit->state & 0x442, c.actsAgain ? 0u : 0x442u);
  }
}

TEST_F(PhaseStartTest, ARecoveryPlaysItsSoundUnlessSoundEffectsAreOff) {
  struct Case {
    const char* name;
    bool terrain;  // on cure or heal terrain; else the status runs out
    int status;
    int hp;
    bool soundOff;
    bool sound;
  };
  const std::vector<Case> cases = {
      {"stone runs out", false, 11, 30, false, true},
      {"sleep runs out", false, 2, 30, false, true},
      {"poison runs out, sound effects off", false, 1, 30, true, false},
      {"cured on terrain", true, 1, 40, false, true},
      {"cured on terrain, sound effects off", true, 1, 40, true, false},
      {"healed on terrain", true, 0, 30, false, false},
  };
  SetTerrain(2, 2, kCureTerrain);
  SetTerrain(3, 3, kHealTerrain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions() = c.soundOff ? kSoundEffectsOff : 0;
    const int at = c.status ? 2 : 3;
    MapUnit* unit = Place(1, c.terrain ? at : 5, c.terrain ? at : 5, c.hp, c.status);
    TakeSound(kRecoverySound);
    if (c.terrain) {
      MakeTerrainRecoveryList();
      ASSERT_EQ(CountTargetCandidates(), 1);
      Run(kTerrainRecoveryProcScript);
    } else {
      BeginTargetCandidates(0, 0);
      AddTargetCandidate(5, 5, 1, 0);
      Run(kStatusExpiryProcScript);
    }
    EXPECT_EQ(UnitStatusKind(unit), 0);
    EXPECT_EQ(TakeSound(kRecoverySound), c.sound);
  }
  GameOptions() = 0;
}

TEST_F(PhaseStartTest, TerrainRecoveryListsAUnitOnceForEachEffect) {
  SetTerrain(1, 1, kHealTerrain);
  SetTerrain(2, 2, kCureTerrain);
  SetTerrain(3, 3, kHealAndCureTerrain);
  SetTerrain(4, 4, kHealTerrain);
  SetTerrain(5, 5, kHealAndCureTerrain);
  Place(1, 1, 1, 30);                      // heals 20% of 40
  Place(2, 2, 2, 30, 1);                   // cured
  MapUnit* both = Place(3, 3, 3, 30, 13);  // heals 10% and is cured; fresh stone settles first
  Place(4, 4, 4, 40);                      // at full HP: nothing
  Place(5, 5, 5, 40, 0);                   // nothing to heal or cure
  Place(6, 1, 2, 10);                      // plain terrain
  Place(0x81, 1, 1, 10);                   // another side
  Place(7, 4, 4, 10)->state |= 0x4;        // dead
  MakeTerrainRecoveryList();
  EXPECT_EQ(Candidates(),
            (std::vector<Candidate>{{1, 1, 1, 8}, {2, 2, 2, 255}, {3, 3, 3, 4}, {3, 3, 3, 255}}));
  EXPECT_EQ(UnitStatusKind(both), 11);

  Run(kTerrainRecoveryProcScript);
  EXPECT_EQ(UnitBySlot(1)->hp, 38);
  EXPECT_EQ(UnitStatusKind(UnitBySlot(2)), 0);
  EXPECT_EQ(both->hp, 34);
  EXPECT_EQ(UnitStatusKind(both), 0);
}

TEST_F(PhaseStartTest, HealingStopsAtTheMaximum) {
  SetTerrain(1, 1, kHealTerrain);
  MapUnit* unit = Place(1, 1, 1, 37);
  MakeTerrainRecoveryList();
  Run(kTerrainRecoveryProcScript);
  EXPECT_EQ(unit->hp, 40);
}

TEST_F(PhaseStartTest, PoisonIsDrawnWhenTheListIsBuilt) {
  const RandomState seed = {0x1234, 0x5678, 0x9ABC};
  for (int id = 1; id <= 20; ++id) Place(id, id % 15, id / 15, 30, 1);
  Place(21, 0, 5, 30);  // not poisoned
  RestoreRandomState(&seed);
  MakePoisonDamageList();
  RandomState afterBuild;
  CaptureRandomState(&afterBuild);
  const std::vector<Candidate> list = Candidates();
  ASSERT_EQ(list.size(), 20u);
  std::vector<int> seen(4, 0);
  for (const Candidate& c : list) {
    const int damage = std::get<3>(c);
    ASSERT_GE(damage, 1);
    ASSERT_LE(damage, 3);
    ++seen[static_cast<size_t>(damage)];
  }
  EXPECT_GT(seen[1] * seen[2] * seen[3], 0) << "all three amounts over 20 draws";

  // The process builds the same list, shows and applies those amounts and
  // draws nothing more.
  RestoreRandomState(&seed);
  Run(kPoisonDamageProcScript);
  EXPECT_EQ(Candidates(), list);
  for (const Candidate& c : list) EXPECT_EQ(UnitBySlot(std::get<2>(c))->hp, 30 - std::get<3>(c));
  RandomState afterRun;
  CaptureRandomState(&afterRun);
  EXPECT_EQ(afterRun.s0, afterBuild.s0);
  EXPECT_EQ(afterRun.s1, afterBuild.s1);
  EXPECT_EQ(afterRun.s2, afterBuild.s2);
}

TEST_F(PhaseStartTest, AFatalTickIsRecordedBeforeItIsShown) {
  FaultySaveRam::Install();  // losses are counted only with save memory
  InitSaveRamFirstTime();
  MapUnit* unit = Place(1, 3, 3, 1, 1);
  const uint32_t losses = RecordOf(kRecordLosses);
  MakePoisonDamageList();
  EXPECT_EQ(RecordOf(kRecordDefeatCause), 4u);
  EXPECT_EQ(RecordOf(kRecordLosses), losses + 1);
  EXPECT_EQ(unit->hp, 1);
  Run(kPoisonDamageProcScript);
  EXPECT_EQ(unit->hp, 0);
  EXPECT_NE(unit->state & kUnitDead, 0u);
}

TEST_F(PhaseStartTest, RecordFatalListDamageSkipsMarkersAndSurvivors) {
  Place(1, 3, 3, 10);
  BeginTargetCandidates(0, 0);
  AddTargetCandidate(3, 3, 0, 200);  // a marker
  AddTargetCandidate(3, 3, 1, 9);
  RecordFatalListDamage(3);
  EXPECT_EQ(RecordOf(kRecordDefeatCause), 0u);
  AddTargetCandidate(3, 3, 1, 10);
  RecordFatalListDamage(3);
  EXPECT_EQ(RecordOf(kRecordDefeatCause), 3u);
}

TEST_F(PhaseStartTest, TheTransformationTileFiresAfterItsDelayAndThenEachPeriod) {
  // Delay 3, then every second phase.
  TrapEntry* entry = AddTrap(3, 3, kTrapTimedObject, 0);
  entry->data[1] = 3;
  entry->data[2] = 2;
  entry->data[3] = 0;
  // Wounded: a transformed unit the tile leaves unhurt is replaced.
  MapUnit* unit = Place(1, 3, 3, 30, 10);
  Place(2, 3, 4, 40, 10);  // not on the tile
  std::vector<int> fired;
  for (int turn = 1; turn <= 8; ++turn) {
    MakeTransformTileList();
    if (CountTargetCandidates()) {
      fired.push_back(turn);
      EXPECT_EQ(Candidates(), (std::vector<Candidate>{{3, 3, 1, 5}}));
    }
  }
  EXPECT_EQ(fired, (std::vector<int>{4, 6, 8}));

  MakeTransformTileList();  // the process's own list is the one that fires
  Run(kTransformTileProcScript);
  EXPECT_EQ(unit->hp, 25);
  EXPECT_EQ(UnitClassNumber(unit), 52);
}

TEST_F(PhaseStartTest, TimedTrapsPoisonWithSmallDamage) {
  for (const int damage : {3, 5, 6, 10}) {
    SCOPED_TRACE(damage);
    MapUnit* unit = Place(1, 3, 3, 30);
    BeginTargetCandidates(0, 0);
    AddTargetCandidate(3, 3, 1, damage);
    Run(kTimedTrapProcScript);
    EXPECT_EQ(unit->hp, 30 - damage);
    EXPECT_EQ(UnitStatusKind(unit), damage <= 5 ? 1 : 0);
  }
}

TEST_F(PhaseStartTest, AMapChangeMarkerLeavesTheCameraWhereItIs) {
  for (const int effect : {4, 6}) {
    SCOPED_TRACE(effect);
    gMapScreenState.cameraX = 0;
    gMapScreenState.cameraY = 0;
    BeginTargetCandidates(0, 0);
    AddTargetCandidate(35, 25, 0, effect);
    Run(kTimedTrapProcScript);
    const bool moved = gMapScreenState.cameraX != 0 || gMapScreenState.cameraY != 0;
    EXPECT_EQ(moved, effect != 6);
  }
}

TEST_F(PhaseStartTest, FoggedUnitsChangeWithoutBeingShown) {
  for (const bool fogged : {false, true}) {
    SCOPED_TRACE(fogged ? "under fog" : "in sight");
    MapUnit* unit = Place(1, 3, 3, 30);
    gPlayState.fogVision = 3;
    RefreshUnitAndFogMaps();
    if (fogged) gBattleMapGrids.FogMap[3][3] = 0;
    gStrikeList = StrikeList{};
    gStrikeList.entries[0] = 0xABCDEF;
    BeginTargetCandidates(0, 0);
    AddTargetCandidate(3, 3, 1, 10);
    Run(kTimedTrapProcScript);
    EXPECT_EQ(unit->hp, 20);
    EXPECT_EQ(gStrikeList.entries[0] == 0xABCDEF, fogged);
    gPlayState.fogVision = 0;
  }
}

// The cure display: the glow's graphics come from the ROM, the blend rises,
// holds and falls, colour 15 of the glow palette ramps grey up and down, and
// the display ends on its own with the blend cleared and the unit shown.
TEST_F(PhaseStartTest, TheCureGlowRunsItsFrames) {
  constexpr uint32_t kImage = 0x08A94868;
  constexpr uint32_t kPalette = 0x08A948F0;
  constexpr uint32_t kTileMap = 0x08A94910;
  // A raw image of one tile: header (36 << 8) | kind 0 (the size counts the
  // header), then the tile.
  rom_.Builder().Put16(kImage, 0x2400);
  rom_.Builder().Put16(kImage + 2, 0x0000);
  for (int n = 0; n < 32; ++n) rom_.Builder().Put8(kImage + 4 + n, static_cast<uint8_t>(0x11 * (n % 15 + 1)));
  for (int n = 0; n < 16; ++n) rom_.Builder().Put16(kPalette + 2 * n, static_cast<uint16_t>(0x100 + n));
  rom_.Builder().Put8(kTileMap, 1);  // 2 x 4 tiles, stored bottom row first
  rom_.Builder().Put8(kTileMap + 1, 3);
  for (int n = 0; n < 8; ++n) rom_.Builder().Put16(kTileMap + 2 + 2 * n, static_cast<uint16_t>(n));
  rom_.Install();
  for (int n = 0; n < 16; ++n) gPaletteBuffer[(16 + 12) * 16 + n] = static_cast<uint16_t>(0x7000 + n);
  SetBgTileBase(0, 0);
  FillBgMap(BgMapBuffer(0), 0xFFFF);

  MapUnit* unit = Place(1, 3, 3, 30);
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  ASSERT_NE(unit->mapSprite, nullptr);
  Proc* parent = ProcSpawn(kIdleScript, 3);
  StartStatusRecoveryEffect(parent, unit);

  // Graphics, palette and tile map are in place at once.
  const uint8_t* tile = ConsoleAddress<const uint8_t>(0x06005000);
  for (int n = 0; n < 32; ++n) EXPECT_EQ(tile[n], 0x11 * (n % 15 + 1)) << n;
  for (int n = 0; n < 16; ++n) EXPECT_EQ(gPaletteBuffer[3 * 16 + n], 0x100 + n) << n;
  const uint16_t* map = BgMapBuffer(0);
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 2; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      const int stored = (3 - row % 4) * 2 + column;
      EXPECT_EQ(map[row * 32 + column], row < 28 ? 0x3280 + stored : 0xFFFF);
    }
  }
  EXPECT_EQ(map[2], 0xFFFF);

  std::vector<int> weights;
  std::vector<int> greys;
  int frames = 0;
  for (; frames < 200 && parent->holdCount; ++frames) {
    ProcRunTree(gProcTreeRoots[3]);
    weights.push_back(gDisplayRegisterShadow.blendAlpha[0]);
    greys.push_back(gPaletteBuffer[18 * 16 + 15]);
    if (frames == 10) {
      EXPECT_TRUE(unit->mapSprite->kind & kMapSpriteHidden);
      EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[1], 16);
      EXPECT_EQ(gDisplayRegisterShadow.bgOffset[0].x, static_cast<uint16_t>(-3 * 16));
      for (int n = 0; n < 15; ++n) EXPECT_EQ(gPaletteBuffer[18 * 16 + n], 0x7000 + n) << n;
    }
  }
  EXPECT_EQ(frames, 67);
  ASSERT_GE(weights.size(), 64u);
  for (int f = 0; f < 64; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    const int weight = f < 16 ? f + 1 : f < 48 ? 16 : 63 - f;
    EXPECT_EQ(weights[f], weight);
    const int level = f < 32 ? f : 63 - f;
    EXPECT_EQ(greys[f], level * 0x0421);
  }
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0x00C0, 0);
  EXPECT_FALSE(unit->mapSprite->kind & kMapSpriteHidden);
}

// A glow image too large for video RAM is left out; the display still runs
// its frames and ends.
TEST_F(PhaseStartTest, TheCureGlowSkipsAnImageThatDoesNotFit) {
  rom_.Builder().Put32(0x08A94868, 0xFFFFFF00);  // raw, far larger than video RAM
  rom_.Install();
  uint8_t* vram = ConsoleAddress<uint8_t>(0x06005000);
  std::memset(vram, 0x5A, 64);
  MapUnit* unit = Place(1, 3, 3, 30);
  Proc* parent = ProcSpawn(kIdleScript, 3);
  StderrCapture log;
  StartStatusRecoveryEffect(parent, unit);
  int frames = 0;
  for (; frames < 200 && parent->holdCount; ++frames) ProcRunTree(gProcTreeRoots[3]);
  EXPECT_EQ(frames, 67);
  EXPECT_EQ(vram[0], 0x5A);
  EXPECT_EQ(vram[63], 0x5A);
}

}  // namespace
