// Speed of the widescreen view's per-frame map search: rebuilding the
// terrain and range maps of a 64 x 64-cell map from its grids and matching
// both against the layers in VRAM. Goal on one core: under 50 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "port/video/ppu.h"
#include "port/video/widescreen.h"

namespace {

constexpr int kCells = 64;
constexpr int kTerrainBlock = 14, kRangeBlock = 15;

// Console memory private to this benchmark, bound in place of the fixture's. The palette's 512
// colours are split at 256: backgrounds first, then sprites.
struct Memory {
  uint8_t io[0x400];
  uint8_t vram[0x18000];
  uint16_t palette[512];
  uint8_t oam[0x400];
};
Memory gMem;

uint8_t gTileConfig[0x2000 + 256];
uint16_t gMetatiles[kCells * (kCells + 1)];
uint8_t gFog[kCells][kCells], gMovement[kCells][kCells], gRange[kCells][kCells];
const uint16_t* gMetatileRows[kCells];
const uint8_t* gFogRows[kCells];
const uint8_t* gMovementRows[kCells];
const uint8_t* gRangeRows[kCells];
WidescreenMapFacts gFacts;

// The callback handed to SetWidescreenMapSource; it copies out what BuildScene stored, so the
// scene must be built first.
bool Facts(WidescreenMapFacts* facts) {
  *facts = gFacts;
  return true;
}

void Set16(uint8_t* base, uint32_t offset, uint16_t v) { std::memcpy(base + offset, &v, 2); }

// `value` counts 16-bit entries, four to a block, so it is doubled for a byte offset: value 8,
// corner 3 reads byte 22, where BuildScene put 2 * 4 + 3 = 11.
uint16_t ConfigEntry(int value, int corner) {
  uint16_t e;
  std::memcpy(&e, gTileConfig + value * 2 + corner * 2, 2);
  return e;
}

// A map with fog and a range in the middle, viewed from (320, 400) after a
// full redraw there, its range squares shown.
void BuildScene() {
  for (int m = 0; m < 256; ++m)
    for (int k = 0; k < 4; ++k) Set16(gTileConfig, m * 8 + k * 2, static_cast<uint16_t>((m * 4 + k) & 0x3FF));
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      gMetatiles[y * kCells + x] = static_cast<uint16_t>(4 * ((x * 7 + y * 13) % 256));
      gFog[y][x] = (x + y) % 7 ? 1 : 0;
      // Movement covers x 19 to 25 and y 23 to 29, inside the range's x 17 to 27 and y 21 to 31,
      // so the view holds cells of both kinds and cells with neither.
      gMovement[y][x] = (x > 18 && x < 26 && y > 22 && y < 30) ? 2 : 255;
      gRange[y][x] = (x > 16 && x < 28 && y > 20 && y < 32) ? 1 : 0;
    }
    gMetatileRows[y] = gMetatiles + y * kCells;
    gFogRows[y] = gFog[y];
    gMovementRows[y] = gMovement[y];
    gRangeRows[y] = gRange[y];
  }
  const int cx = 320, cy = 400, ox = cx / 16, oy = cy / 16;
  gFacts = {true,
            kCells,
            kCells,
            gTileConfig,
            sizeof gTileConfig,
            gMetatileRows,
            gFogRows,
            gMovementRows,
            gRangeRows,
            kMapFlagRangeShown,
            cx,
            cy,
            ox,
            oy};
  // Turns on backgrounds 2 and 3 and the sprites; the next two writes give each background its map
  // block, with the range layer at priority 1 in front of the terrain at 3.
  Set16(gMem.io, 0x000, 1 << 10 | 1 << 11 | 1 << 12);
  Set16(gMem.io, 0x00C, kRangeBlock << 8 | 2 << 2 | 1);
  Set16(gMem.io, 0x00E, kTerrainBlock << 8 | 2 << 2 | 3);
  // 16 x 16 cells of 2 x 2 tiles fill a 32 x 32 tile map exactly. The camera sits on a cell
  // corner, (20, 25), so that cell lands at the map's origin without wrapping.
  for (int my = oy; my < oy + 16; ++my) {
    for (int mx = ox; mx < ox + 16; ++mx) {
      const int column = 2 * (mx - ox), row = 2 * (my - oy);
      const uint16_t banks = gFog[my][mx] ? 0x6000 : 0xB000;
      uint16_t squares = 0;
      // Movement is tested first because its cells are also marked in the range grid; the other
      // order would give them the range's palette bank.
      if (gMovement[my][mx] < 0x80) {
        squares = 0x4280;
      } else if (gRange[my][mx]) {
        squares = 0x5280;
      }
      for (int k = 0; k < 4; ++k) {
        // Byte offset of corner k in the map: cell (21, 26) has row 2 and column 2, so its corner
        // 3 is at (3 * 32 + 3) * 2 = 198.
        const uint32_t at = ((row + k / 2) * 32 + column + k % 2) * 2;
        Set16(gMem.vram, kTerrainBlock * 0x800 + at,
              static_cast<uint16_t>(ConfigEntry(gMetatiles[my * kCells + mx], k) + banks));
        Set16(gMem.vram, kRangeBlock * 0x800 + at, squares ? static_cast<uint16_t>(squares + k) : 0);
      }
    }
  }
}

void BM_LocateMapLayerForWidescreen(benchmark::State& state) {
  BuildScene();
  PpuMemoryBinding binding{gMem.io, gMem.vram, gMem.palette, gMem.palette + 256, gMem.oam};
  bind_qvk_memory(&binding);
  SetWidescreenMapSource(Facts);
  // An untimed run first proves that both layers are found, since a failed match would make the
  // timing meaningless.
  LocateMapLayerForWidescreen();
  const WidescreenDescriptor* found = SubmittedWidescreenDescriptor();
  if (!found || !found->source[3].tileMap || !found->source[2].tileMap) {
    state.SkipWithError("the scene's layers were not matched");
    return;
  }
  for (auto _ : state) {
    LocateMapLayerForWidescreen();
    benchmark::ClobberMemory();
  }
  SetWidescreenMapSource(nullptr);
}
BENCHMARK(BM_LocateMapLayerForWidescreen)->Unit(benchmark::kMicrosecond);

}  // namespace
