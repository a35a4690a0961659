// The arena's computer team choosing its action: five units with five
// weapons of range 1-2 each against five targets, every option forecast
// from two tiles (5 x 5 x 5 x 2 battle simulations). It runs inside one
// frame of the practice battle (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include "bench/open_map_fixture.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "mapplay/ai/ai_phase.h"
#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/harness/rules_rom.h"

namespace {

constexpr int kArenaBenchSide = 16;
constexpr int kArenaBenchReach = 0x12;

void BuildArenaBenchTeams(RulesRom& rom) {
  open_map::PutSheets(rom, 5, kArenaBenchReach);
  open_map::LoadOpenMap(rom, kArenaBenchSide);
  ProcSystemInit();
  gLinkState->ownId = 0;
  gLinkState->activeMask = 0x3;
  gLinkArena = LinkArenaState{};
  gLinkArena.mode = kArenaModePractice;
  gLinkArena.teamCount = 2;
  gAiPhase = AiPhaseState{};
  for (int team = 0; team < 2; ++team) {
    for (int k = 1; k <= 5; ++k) {
      MapUnit* unit = open_map::PlaceUnit(team * kArenaUnitIdsPerTeam + k, 0, 0);
      unit->maxHp = unit->hp = static_cast<int8_t>(15 + k);
      unit->power = static_cast<int8_t>(3 + k);
      unit->skill = 5;
      unit->speed = static_cast<int8_t>(2 + k);
      unit->defense = 3;
      unit->level = 1;
      for (uint16_t& item : unit->items) item = static_cast<uint16_t>(0x2800 | open_map::kWeapon);
    }
    gLinkArena.teamUnits[team] = 5;
  }
  PlaceArenaTeams();
}

void ComputerTeamAction(benchmark::State& state) {
  RulesRom rom;
  BuildArenaBenchTeams(rom);
  ArenaComputerChoice choice{};
  for (auto _ : state) {
    choice = RunArenaComputerTeam(1, PickArenaTargetTeam(1));
    benchmark::DoNotOptimize(choice);
  }
  if (choice.actor == 0) state.SkipWithError("the computer found no action");
}
BENCHMARK(ComputerTeamAction)->Unit(benchmark::kMicrosecond);

}  // namespace
