// One frame of the dragon's defeat at its busiest: the quake shaking the
// scene through the sequence buffer, the shudder, and the dissolve writing
// its pixels column by column, game part only (procs, interpreter and
// uploads, no rendering). The defeat starts again, untimed, before its
// picture is cleared. Goal: under 40 µs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/side_sequences.h"
#include "data/side_sequence_tables.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/side_sequence_rom.h"

namespace {

constexpr int kDefeatFlashFrames = 101;  // the first routine, before the shudder
constexpr int kDefeatTimedFrames = 380;  // the dissolve's columns and the quakes

class DragonDefeatBench {
 public:
  DragonDefeatBench() {
    EnsureConsoleReady();
    runner_.Install();
    const std::vector<uint8_t> table = side_sequence_rom::MotionTable();
    BuildDragonMotionTable(table.data());
  }

  void Start() {
    ProcSystemInit();
    ClearAllAnims();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
    EffectRunner::PlaceBattleSides(0);
    gEfxFlags = {};
    ClearSideEfxStates();
    gSideEfxStates[0].kind = kSideEfxDragon;
    gSideEfxStates[0].anim = gBattleAnimSlots[0];
    ClearSequenceBgBuffer(0x60016001);
    StartDragonDefeat(gBattleAnimSlots[0]);
    for (int n = 0; n < kDefeatFlashFrames; ++n) Step();
    frames_ = 0;
  }

  double TimeFrame() {
    if (frames_ == kDefeatTimedFrames) Start();
    ++frames_;
    const auto start = std::chrono::steady_clock::now();
    Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  static void Step() {
    frameDone = 1;
    EffectRunner::BattleFrame();
  }

  EffectRunner runner_;
  int frames_ = 0;
};

void BM_DragonDefeatFrame(benchmark::State& state) {
  static DragonDefeatBench bench;
  bench.Start();
  for (auto _ : state) state.SetIterationTime(bench.TimeFrame());
}
BENCHMARK(BM_DragonDefeatFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
