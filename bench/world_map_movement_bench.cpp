// A world-map frame with seven units walking their routes with footsteps
// (the game side: movers, unit sprites queueing their sprites, step sounds;
// goal: under 150 µs).
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "flow/world_map.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_units.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/world_map_units_rom.h"

namespace {

// Does no work of its own, so the parent adds next to nothing to the measured frame.
void MovementBenchParentIdle(Proc*) {}
constexpr ProcCommand kMovementBenchParent[] = {
    ProcCmdName("movement bench parent"),
    ProcCmdSetRoutine(MovementBenchParentIdle),
    ProcCmdEnd(),
};

// Routes 0, 1, 2, 5, 6, 8 and 14 and their end nodes.
constexpr int kMovementBenchEnds[kWorldMapMoverCount][2] = {{0, 1}, {1, 2}, {2, 3}, {5, 6},
                                                            {6, 7}, {0, 9}, {1, 14}};

// Keeps all seven units busy by turning each one round when it reaches its end node. The cost of
// starting a new move is therefore part of the measured time.
void SevenWalkingUnitsFrame(benchmark::State& state) {
  EnsureConsoleReady();
  ProcSystemInit();
  ResetSpriteLists();
  ResetSpriteAnimPool();
  ClearVramTransferQueue();
  InitKeyState(gKeyState);
  RulesRom rom;
  world_map_units_rom::Install(rom, {1, 2, 3, 4, 5, 6, 7});
  // Cleared before any unit is placed, so no state from an earlier benchmark carries over.
  std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
  // Spawned under root 3, the one tree the timed loop runs; the units hang below this parent.
  Proc* parent = ProcSpawn(kMovementBenchParent, 3);
  StartGmapUnitContainer(parent, 640, 12);
  Proc* units = StartGmapMu(parent);
  bool back[kWorldMapMoverCount] = {};
  for (int slot = 0; slot < kWorldMapMoverCount; ++slot) {
    PlaceWorldMapUnitByClass(units, slot, slot + 1, -1, kMovementBenchEnds[slot][0]);
    ShowWorldMapUnitSlot(units, slot);
  }
  SetWorldMapUnitCameraFollow(units, 0, true);
  for (auto _ : state) {
    for (int slot = 0; slot < kWorldMapMoverCount; ++slot) {
      if (IsWorldMapUnitMoving(units, slot)) continue;
      // The flag picks the direction and flips only after both ends are read: slot 3 walks from 5
      // to 6, then from 6 back to 5.
      const int from = kMovementBenchEnds[slot][back[slot] ? 1 : 0];
      const int to = kMovementBenchEnds[slot][back[slot] ? 0 : 1];
      back[slot] = !back[slot];
      const WorldMapRouteMove move{
          static_cast<uint8_t>(slot), 0, 1, -1, kGmapUnitStanding, static_cast<int16_t>(from),
          static_cast<int16_t>(to),   0, -2};
      StartWorldMapUnitRouteMove(units, &move);
    }
    // Nothing in this loop draws the sprites or carries out the transfers, so both lists are
    // emptied by hand; otherwise entries would pile up from frame to frame.
    ResetSpriteLists();
    ClearVramTransferQueue();
    ProcRunTree(gProcTreeRoots[3]);
  }
  benchmark::DoNotOptimize(GetWorldMapState().cameraX);
}
BENCHMARK(SevenWalkingUnitsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
