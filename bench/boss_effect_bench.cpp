// One battle frame of the CrimsonEye boss attack at its busiest, game part
// only (no line rendering): the five affine orbs circling with their depth
// sort, then the spark burst over the first finishing background, which
// unpacks 8 KB of graphics and a map each new value, then the bank fade
// over the last background. The effect's data is placed at its own ROM
// addresses. Goal: under 60 µs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "bench/effect_bench_data.h"
#include "data/spell_effects_bosses_b.h"
#include "engine/core/ram_layout.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace {

class BossEffectBench {
 public:
  BossEffectBench() {
    EnsureConsoleReady();
    RomBuilder& rom = runner_.Rom();
    rom.Put16(kRomCosineTableAddress, 4096);
    AnimSpriteListWriter sprites;
    for (int n = 0; n < 2; ++n) sprites.Square(2, 0, static_cast<int16_t>(16 * n - 16), -16);
    const uint32_t list = sprites.Place(rom);
    for (uint32_t script : {kOrbScript, kSparkScriptFlagSet, kSparkScriptFlagClear})
      AnimScriptWriter().Frame(list, 4).Loop().PlaceAt(rom, script);
    rom.PutBytes(kOrbPalette, EffectBenchPalette());
    rom.PutBytes(kOrbGfx, EffectBenchTiles(4096, 1));
    const HookedBgLayerData& finish1 = kCrimsonEyeBgFinish1Data;
    for (int v = 0; v < 4; ++v) {
      rom.PutBytes(finish1.maps[v], EffectBenchMap(v));
      rom.PutBytes(finish1.gfx[v], EffectBenchTiles(kEffectBenchGfxBytes, v));
    }
    const HookedBgLayerData& finish = kGorgonBgFinishData;
    for (int v = 0; v < 9; ++v) {
      rom.PutBytes(finish.maps[v], EffectBenchMap(v));
      rom.PutBytes(finish.gfx[v], EffectBenchTiles(kEffectBenchGfxBytes, v));
    }
    rom.PutBytes(kCrimsonEyeBgFinish1Palette, EffectBenchPalette());
    rom.PutBytes(kCrimsonEyeBgFinishPalette, EffectBenchPalette());
    runner_.Install();
    AnimSpriteListWriter battleSprites;
    for (int n = 0; n < kEffectBenchBattleSprites; ++n)
      battleSprites.Square(2, 0, static_cast<int16_t>(8 * n - 32), -32);
    for (int side = 0; side < 2; ++side) battleSprites.WriteTo(BattleSpriteBufferAddress(side));
  }

  // Frames 1 .. frame - 1 untimed, then frame `frame` timed.
  double TimeFrame(int frame) {
    runner_.Begin({.index = 66, .distanceMode = 0});
    for (AnimInstance* anim : gBattleAnimSlots) anim->spriteList = BattleSpriteBuffer(IsAnimOnRight(anim));
    for (int f = 1; f < frame; ++f) EffectRunner::BattleFrame();
    const auto start = std::chrono::steady_clock::now();
    EffectRunner::BattleFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  EffectRunner runner_;
};

BossEffectBench& BossBench() {
  static BossEffectBench bench;
  return bench;
}

// Frame 100: the orbs circle; 222 and 226: sparks fly while the first
// finishing background changes its value; 270: the bank fade over the last
// background and the last sparks.
void BM_CrimsonEyeFrame(benchmark::State& state) {
  const int frame = static_cast<int>(state.range(0));
  BossEffectBench& bench = BossBench();
  for (auto _ : state) state.SetIterationTime(bench.TimeFrame(frame));
}
BENCHMARK(BM_CrimsonEyeFrame)
    ->Arg(100)
    ->Arg(222)
    ->Arg(226)
    ->Arg(270)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
