// Compressed stand-in pictures the effect benchmarks place at the addresses
// an effect reads: tiles, a full-screen map and a palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/harness/encoders.h"

constexpr int kEffectBenchGfxBytes = 8192;
constexpr int kEffectBenchMapEntries = 30 * 20;
constexpr int kEffectBenchBattleSprites = 9;

inline std::vector<uint8_t> EffectBenchTiles(int bytes, int seed) {
  std::vector<uint8_t> tiles(static_cast<size_t>(bytes));
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<uint8_t>((i % 64) * 3 + seed);
  return EncodeLz77(tiles);
}

inline std::vector<uint8_t> EffectBenchMap(int tile) {
  std::vector<uint8_t> map(2 * kEffectBenchMapEntries);
  for (int i = 0; i < kEffectBenchMapEntries; ++i) map[2 * i] = static_cast<uint8_t>(tile + i % 7);
  return EncodeLz77(map);
}

inline std::vector<uint8_t> EffectBenchPalette() {
  std::vector<uint8_t> colors(32);
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<uint8_t>(i * 9);
  return colors;
}
