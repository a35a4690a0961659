// The computer players on an open 64 x 64 map: 62 player units of movement
// 8 and range 1-2 stand in a block around the centre, 50 enemies of the
// same sheets around them, every unit with real battle stats so that the
// attack choice forecasts for real.
//   - the threat map of an enemy among the players (goal: under 250 us);
//   - one enemy that attacks, decided as the phase's loop decides it
//     (goal: under 1 ms);
//   - one frame of the phase's loop deciding 40 enemies in a row that stay
//     where they are, close enough that every player threatens them
//     (goal: under 12 ms: such units chain inside one frame, which must
//     stay within the 16.7 ms period beside a normal frame's work).
#include <benchmark/benchmark.h>

#include "bench/open_map_fixture.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "mapplay/ai/ai_goals.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/active_unit.h"
#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/harness/ai_decision.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kSide = 64;
constexpr int kReachOneToTwo = 0x12;
constexpr int kPlayers = 62;
constexpr int kEnemies = 50;
constexpr int kStayingEnemies = 40;
constexpr int kDecider = 0x81;
constexpr int kActAttack = 0;
constexpr int kActInPlace = 3;
constexpr int kMoveChase = 0;
constexpr int kMoveStay = 3;
constexpr uint32_t kDecidedThisPhase = 0x400;  // the state bit the loop sets

MapUnit* PlaceFighter(int id, int x, int y, int power) {
  MapUnit* unit = open_map::PlaceUnit(id, x, y);
  unit->maxHp = unit->hp = 20;
  unit->power = static_cast<int8_t>(power);
  unit->skill = 5;
  unit->speed = 5;
  unit->defense = 3;
  unit->luck = 2;
  unit->level = 1;
  return unit;
}

// The players in a block around the centre, three tiles apart; the
// enemies as `placeEnemies` puts them. The enemy phase has begun.
template <typename PlaceEnemies>
void BuildScene(RulesRom& rom, PlaceEnemies placeEnemies) {
  open_map::PutSheets(rom, 8, kReachOneToTwo);
  open_map::LoadOpenMap(rom, kSide);
  ProcSystemInit();
  SeedRandom(7);
  for (int n = 0; n < kPlayers; ++n) PlaceFighter(0x01 + n, 20 + (n % 8) * 3, 20 + (n / 8) * 3, 5 + n % 7);
  placeEnemies();
  gPlayState.phase = 0x80;
  gPlayState.turn = 1;
  gAiPhase = AiPhaseState{};
  gAiPhase.phaseFlags = kAiPhaseRunning;
  gAiPhase.entryThreatLimit = 255;
  gAiPhase.chapterAiFlags = ChapterAiFlagsOf(0);
  PrepareAiUnits();
  RefreshUnitAndFogMaps();
}

// The enemies in rows at the top, out of everyone's way, and the decider
// among the players.
void EnemiesAtTheTop() {
  for (int n = 0; n < kEnemies; ++n) PlaceFighter(0x81 + n, (n % 25) * 2, 2 + (n / 25) * 2, 6);
  PlaceFighter(kDecider, 32, 31, 6);
}

void ThreatMap(benchmark::State& state) {
  RulesRom rom;
  BuildScene(rom, EnemiesAtTheTop);
  SetActiveUnitPointer(UnitBySlot(kDecider));
  for (auto _ : state) {
    BuildAiThreatMap();
    benchmark::DoNotOptimize(gBattleMapGrids.AuxMap[32][32]);
  }
}
BENCHMARK(ThreatMap)->Unit(benchmark::kMicrosecond);

// The decider attacks with the ordinary scripts: every player within its
// reach is forecast from every tile it could strike from.
void DecideAttacker(benchmark::State& state) {
  RulesRom rom;
  BuildScene(rom, EnemiesAtTheTop);
  MapUnit* decider = UnitBySlot(kDecider);
  decider->ai1Script = kActAttack;
  decider->ai2Script = kMoveChase;
  AiDecisionOutcome outcome;
  for (auto _ : state) {
    decider->state &= ~kDecidedThisPhase;
    decider->ai1Position = decider->ai2Position = 0;
    outcome = DecideUnitNow(kDecider);
    benchmark::DoNotOptimize(outcome.decision);
  }
  if (!outcome.ran || outcome.decision.kind != kAiDecisionAttack)
    state.SkipWithError("the decider did not attack");
}
BENCHMARK(DecideAttacker)->Unit(benchmark::kMicrosecond);

// Forty enemies in two rows just above the players, four tiles or more
// from the nearest: none can attack where it stands, so each stays, and
// all of them are decided in the same frame. The other ten have acted.
void EnemiesAboveThePlayers() {
  for (int n = 0; n < kStayingEnemies; ++n) {
    MapUnit* unit = PlaceFighter(0x81 + n, 12 + (n % 20) * 2, 14 + (n / 20) * 2, 6);
    unit->ai1Script = kActInPlace;
    unit->ai2Script = kMoveStay;
  }
  for (int n = kStayingEnemies; n < kEnemies; ++n) {
    MapUnit* unit = PlaceFighter(0x81 + n, (n - kStayingEnemies) * 2, 2, 6);
    unit->state |= kUnitActed;
  }
}

const ProcCommand kLoopHolder[] = {ProcCmdName("BENCH"), ProcCmdHalt(), ProcCmdEnd()};

void DecideStayingUnitsInOneFrame(benchmark::State& state) {
  RulesRom rom;
  BuildScene(rom, EnemiesAboveThePlayers);
  gAiDecisionRoutine = RunAiDecisionStages;
  int decided = 0;
  for (auto _ : state) {
    for (int n = 0; n < kStayingEnemies; ++n) {
      MapUnit* unit = UnitBySlot(0x81 + n);
      unit->state &= ~kDecidedThisPhase;
      unit->ai1Position = unit->ai2Position = 0;
    }
    BuildAiUnitOrder(false);
    Proc* loop = ProcSpawn(kLoopHolder, 1);
    DecideEachAiUnit(loop);
    decided = gAiUnitOrder.cursor;
  }
  if (decided != kStayingEnemies) state.SkipWithError("not every unit stayed within the frame");
}
BENCHMARK(DecideStayingUnitsInOneFrame)->Unit(benchmark::kMillisecond);

}  // namespace
