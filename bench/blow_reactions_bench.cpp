// One battle frame at the height of a blow: a hit quake shaking the scene,
// an HP bar running down, both units' status colours pulsing and an RST wave
// filling BG1's per-line table. Whatever ends is started again between
// timed frames. Goal: under 30 µs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/effects/hit_reactions.h"
#include "battleanim/effects/raster_effects.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_framework.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "rules/battle_unit.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace {

constexpr int kStruck = 1;
constexpr int kHpBefore = 40;
constexpr int kHpAfter = 0;
constexpr int kRoundNone = 0xFFFF;

class BlowReactionsBench {
 public:
  BlowReactionsBench() {
    EnsureConsoleReady();
    runner_.Install();
  }

  void Start() {
    ProcSystemInit();
    ClearAllAnims();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    for (uint16_t& entry : gBattleAnimSetup.rounds) entry = kRoundNone;
    gBattleAnimSetup.sideAnimated[0] = gBattleAnimSetup.sideAnimated[1] = 1;
    EffectRunner::PlaceBattleSides(1);
    gEfxFlags = {};
    for (int side = 0; side < 2; ++side) {
      for (int i = 0; i < 16; ++i) palettes_[side][i] = static_cast<uint16_t>(0x0421 * (i + side));
      gBattleAnimCurrentPalette[side] = palettes_[side];
      units_[side] = {};
      units_[side].unit.status = static_cast<uint16_t>(side + 1);  // poisoned, asleep
    }
    gBattleAnimSetup.leftUnit = &units_[0];
    gBattleAnimSetup.rightUnit = &units_[1];
    for (int side = 0; side < 2; ++side) StartEfxStatusUnit(gBattleAnimSlots[2 * side]);
    StartRestWin(gBattleAnimSlots[0], 1 << 30, 0);
    StartRestRst(gBattleAnimSlots[0], 1 << 30, 3, 256, 2);
  }

  // A frame timed, the blow's quake and bar started again first if over.
  double TimeFrame() {
    if (!gEfxFlags.efxHitQuakeActive) StartEfxHitQuake(gBattleAnimSlots[2 * kStruck], gBattleAnimSlots[0], 4);
    if (gEfxFlags.efxHpBarBusy == 0) {
      gBattleAnimSetup.hpIndex[kStruck] = 0;
      gBattleAnimSetup.roundHp[kStruck] = kHpBefore;
      gBattleAnimSetup.roundHp[kStruck + 2] = kHpAfter + 1;
      gBattleAnimSetup.gauge.currentHp[kStruck] = kHpBefore;
      StartEfxHPBar(gBattleAnimSlots[2 * kStruck]);
    }
    frameDone = 1;
    const auto start = std::chrono::steady_clock::now();
    EffectRunner::BattleFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  EffectRunner runner_;
  BattleUnit units_[2] = {};
  uint16_t palettes_[2][16] = {};
};

void BM_BlowReactionsFrame(benchmark::State& state) {
  static BlowReactionsBench bench;
  bench.Start();
  for (auto _ : state) state.SetIterationTime(bench.TimeFrame());
}
BENCHMARK(BM_BlowReactionsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
