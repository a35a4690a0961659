// One battle frame (process trees, script interpreter, command executor)
// with both sides drawn and a fire tome at its busiest: the frames that
// start layers and unpack their graphics and maps. The effect's data is
// placed at its own ROM addresses, compressible enough to fit between them.
// Goal: under 40 µs a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_data.h"
#include "data/spell_effects_fire.h"
#include "tests/harness/anim_set_writer.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/encoders.h"

namespace {

constexpr int kBgGfxBytes = 8192;
constexpr int kObjGfxBytes = 4096;
constexpr int kMapEntries = 30 * 20;  // packed rows, as the effect maps are
constexpr int kBattleSprites = 9;

// Tiles that repeat every 64 bytes: they unpack to full size but pack small.
std::vector<uint8_t> PackedTiles(int bytes, int seed) {
  std::vector<uint8_t> tiles(static_cast<size_t>(bytes));
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>((i % 64) * 3 + seed);
  return EncodeLz77(tiles);
}

std::vector<uint8_t> PackedMap(int tile) {
  std::vector<uint8_t> map(2 * kMapEntries);
  for (int i = 0; i < kMapEntries; ++i) {
    map[2 * i] = static_cast<uint8_t>(tile);
    map[2 * i + 1] = 0;
  }
  return EncodeLz77(map);
}

std::vector<uint8_t> Palette() {
  std::vector<uint8_t> colors(32);
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<uint8_t>(i * 9);
  return colors;
}

void PlaceBg(RomBuilder& rom, const EfxBgLayer& layer, int values) {
  if (layer.gfx) rom.PutBytes(layer.gfx, PackedTiles(kBgGfxBytes, 1));
  if (layer.palette) rom.PutBytes(layer.palette, Palette());
  for (int v = 0; v < values; ++v) {
    rom.PutBytes(layer.nearMaps[v], PackedMap(v));
    if (layer.farMaps) rom.PutBytes(layer.farMaps[v], PackedMap(v));
    if (layer.frameGfx) rom.PutBytes(layer.frameGfx[v], PackedTiles(kBgGfxBytes, v));
  }
}

void PlaceObj(RomBuilder& rom, const EfxObjLayer& layer, uint32_t list) {
  rom.PutBytes(layer.palette, Palette());
  rom.PutBytes(layer.gfx, PackedTiles(layer.gfxSize, 2));
  for (uint32_t script : layer.scripts) AnimScriptWriter().Frame(list, 4).Loop().PlaceAt(rom, script);
}

class SpellEffectBench {
 public:
  SpellEffectBench() {
    EnsureConsoleReady();
    RomBuilder& rom = runner_.Rom();
    AnimSpriteListWriter effectSprites;
    for (int n = 0; n < 4; ++n) effectSprites.Square(2, 0, static_cast<int16_t>(32 * n - 64), -16);
    const uint32_t effectList = effectSprites.Place(rom);
    PlaceBg(rom, kFireBgLayer, 12);
    PlaceBg(rom, kFireHitBgLayer, 21);
    PlaceObj(rom, kFireObjLayer, effectList);
    PlaceObj(rom, kElfireObjLayer, effectList);
    rom.PutBytes(kElfireBgLayer.gfx, PackedTiles(kBgGfxBytes, 3));
    rom.PutBytes(kElfireBgLayer.nearMap, PackedMap(4));
    for (int v = 0; v < 16; ++v) rom.PutBytes(kElfireBgColLayer.strip + 32 * v, Palette());
    runner_.Install();
    AnimSpriteListWriter battleSprites;
    for (int n = 0; n < kBattleSprites; ++n)
      battleSprites.Square(2, 0, static_cast<int16_t>(8 * n - 32), -32);
    for (int side = 0; side < 2; ++side) battleSprites.WriteTo(BattleSpriteBufferAddress(side));
  }

  // Frames 1 .. frame - 1 untimed, then frame `frame` timed.
  double TimeFrame(int index, int frame) {
    runner_.Begin({.index = index, .distanceMode = 0});
    for (AnimInstance* anim : gBattleAnimSlots) {
      anim->spriteList = BattleSpriteBuffer(IsAnimOnRight(anim));
    }
    for (int f = 1; f < frame; ++f) EffectRunner::BattleFrame();
    const auto start = std::chrono::steady_clock::now();
    EffectRunner::BattleFrame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  EffectRunner runner_;
};

SpellEffectBench& Bench() {
  static SpellEffectBench bench;
  return bench;
}

// Fire (22) and Elfire (23) at distance 0: frame 1 starts the caster's
// layers (8 KB of background and 4 KB of sprite tiles unpacked), frame 2
// shows their first map, frame 53 the impact's first frame (Fire: its own
// 8 KB of tiles and a map each frame).
void BM_SpellEffectFrame(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const int frame = static_cast<int>(state.range(1));
  SpellEffectBench& bench = Bench();
  for (auto _ : state) state.SetIterationTime(bench.TimeFrame(index, frame));
}
BENCHMARK(BM_SpellEffectFrame)
    ->ArgsProduct({{22, 23}, {1, 2, 20, 52, 53, 54, 60}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
