// One battle frame with both sides drawn and a tome at its busiest: the
// lightning's and Purge's frames that unpack 8 KB of graphics and a map
// and load a palette, Purge's with its particles on top. The effect's data
// is placed at its own ROM addresses; the address lists point at packed
// data of their own. Goal: under 80 µs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "bench/effect_bench_data.h"
#include "data/efx_address_lists.h"
#include "data/spell_effects_tomes.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"

namespace {

class TomeEffectBench {
 public:
  TomeEffectBench() {
    EnsureConsoleReady();
    RomBuilder& rom = runner_.Rom();
    AnimSpriteListWriter effectSprites;
    for (int n = 0; n < 4; ++n) effectSprites.Square(2, 0, static_cast<int16_t>(32 * n - 64), -16);
    const uint32_t effectList = effectSprites.Place(rom);
    for (int v = 0; v < kLightningBgMapCount; ++v) {
      rom.PutBytes(kLightningBgLayer.frameGfx[v], EffectBenchTiles(kEffectBenchGfxBytes, v));
      rom.PutBytes(kLightningBgLayer.framePalettes[v], EffectBenchPalette());
      lightningMaps_.push_back(rom.Add(EffectBenchMap(v)));
    }
    for (int v = 0; v < kPurgeBgMapCount; ++v) {
      if (v >= 58 && v <= 62) {
        purgeMaps_.push_back(0);
        purgeGfx_.push_back(0);
        continue;
      }
      rom.PutBytes(kPurgeBgLayer.framePalettes[v], EffectBenchPalette());
      purgeMaps_.push_back(rom.Add(EffectBenchMap(v)));
      purgeGfx_.push_back(rom.Add(EffectBenchTiles(kEffectBenchGfxBytes, v)));
    }
    const EfxObjLayer& particle = kPurgeParticleLayer;
    rom.PutBytes(particle.palette, EffectBenchPalette());
    rom.PutBytes(particle.gfx, EffectBenchTiles(particle.gfxSize, 2));
    for (uint32_t script : particle.scripts)
      AnimScriptWriter().Frame(effectList, 4).Loop().PlaceAt(rom, script);
    runner_.Install();
    AnimSpriteListWriter battleSprites;
    for (int n = 0; n < kEffectBenchBattleSprites; ++n)
      battleSprites.Square(2, 0, static_cast<int16_t>(8 * n - 32), -32);
    for (int side = 0; side < 2; ++side) battleSprites.WriteTo(BattleSpriteBufferAddress(side));
  }

  // Frames 1 .. frame - 1 untimed, then frame `frame` timed.
  double TimeFrame(int index, int frame) {
    for (size_t v = 0; v < lightningMaps_.size(); ++v) gLightningBgMaps[v] = lightningMaps_[v];
    for (size_t v = 0; v < purgeMaps_.size(); ++v) {
      gPurgeBgMaps[v] = purgeMaps_[v];
      gPurgeBgGfx[v] = purgeGfx_[v];
    }
    runner_.Begin({.index = index, .distanceMode = 0});
    for (AnimInstance* anim : gBattleAnimSlots) anim->spriteList = BattleSpriteBuffer(IsAnimOnRight(anim));
    for (int f = 1; f < frame; ++f) EffectRunner::BattleFrame();
    const auto start = std::chrono::steady_clock::now();
    EffectRunner::BattleFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  EffectRunner runner_;
  std::vector<uint32_t> lightningMaps_, purgeMaps_, purgeGfx_;
};

TomeEffectBench& TomeBench() {
  static TomeEffectBench bench;
  return bench;
}

// Lightning (31): frame 2 shows the first bolt (graphics, palette, map),
// frames 18 and 26 change graphics again. Purge (32): frame 2 its first
// value, frame 9 the first particle, frame 57 the last, frame 94 the hit.
void BM_TomeEffectFrame(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const int frame = static_cast<int>(state.range(1));
  TomeEffectBench& bench = TomeBench();
  for (auto _ : state) state.SetIterationTime(bench.TimeFrame(index, frame));
}
BENCHMARK(BM_TomeEffectFrame)
    ->Args({31, 2})
    ->Args({31, 18})
    ->Args({31, 26})
    ->Args({32, 2})
    ->Args({32, 9})
    ->Args({32, 57})
    ->Args({32, 94})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
