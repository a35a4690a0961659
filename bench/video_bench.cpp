// Speed of the scanline renderer on two synthetic frames. Goals on one core:
// busy frame under 0.5 ms, typical map frame under 0.2 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "port/video/ppu.h"

namespace {

struct Memory {
  uint8_t io[0x400];
  uint8_t vram[0x18000];
  uint16_t palette[512];
  uint8_t oam[0x400];
};
Memory gMem;

uint32_t gSeed = 12345;
// Drops the low 8 bits, which repeat in short cycles in a generator modulo 2^32. FillScene resets
// the seed, so each benchmark gets the same scene on every run.
uint32_t Next() {
  gSeed = gSeed * 1664525u + 1013904223u;
  return gSeed >> 8;
}

void Set16(uint32_t offset, uint16_t v) { std::memcpy(gMem.io + offset, &v, 2); }
void Oam16(int entry, int word, uint16_t v) { std::memcpy(gMem.oam + entry * 8 + word * 2, &v, 2); }

// Like the frame driver, a line handler runs before every line.
void NoLineWork(int) {}

// Random tiles and palettes, text maps full of tiles with flips and banks.
void FillScene(int backgrounds) {
  std::memset(&gMem, 0, sizeof gMem);
  gSeed = 12345;
  for (uint8_t& b : gMem.vram) b = static_cast<uint8_t>(Next());
  for (uint16_t& c : gMem.palette) c = static_cast<uint16_t>(Next() & 0x7FFF);
  // Maps at 32 KB + 2 KB x n; tiles from character base 0 (16 colours).
  for (int bg = 0; bg < 4; ++bg) {
    for (int i = 0; i < 32 * 32; ++i) {
      const uint16_t entry = static_cast<uint16_t>(Next() & 0xFFFF);
      std::memcpy(gMem.vram + 0x8000 + bg * 0x800 + i * 2, &entry, 2);
    }
    // The high byte selects the map's 2 KB block and must match the address written above:
    // background 1 gets 0x1101, block 17, at 0x8800. The low bits are its priority.
    Set16(0x008 + 2 * bg, static_cast<uint16_t>(bg | (16 + bg) << 8));
    Set16(0x010 + 4 * bg, static_cast<uint16_t>(Next() & 0x1FF));
    Set16(0x012 + 4 * bg, static_cast<uint16_t>(Next() & 0x1FF));
  }
  Set16(0x000, static_cast<uint16_t>(((1 << backgrounds) - 1) << 8 | 1 << 12 | 1 << 6));
  for (int i = 0; i < 128; ++i) Oam16(i, 0, 0x200);  // hidden
}

void PlaceSprites(int count, bool affineToo) {
  for (int i = 0; i < count; ++i) {
    const bool affine = affineToo && i % 4 == 0;
    const int shape = Next() % 3, size = Next() % 3;
    uint16_t a0 =
        static_cast<uint16_t>(Next() % 160 | shape << 14 | (i % 8 == 1) << 13 | (i % 16 == 2) << 10);
    // Bit 9 doubles the drawing area only together with the affine bit 8; on a regular sprite it
    // would hide it.
    if (affine) a0 |= 0x100 | (i % 8 == 0) << 9;
    // An affine sprite keeps its matrix number in bits 9 to 13, where a regular one has its flips
    // in bits 12 and 13.
    const uint16_t a1 =
        static_cast<uint16_t>(Next() % 240 | size << 14 | (affine ? (i % 32) << 9 : (i % 3) << 12));
    Oam16(i, 0, a0);
    Oam16(i, 1, a1);
    Oam16(i, 2, static_cast<uint16_t>(Next() & 0xFFFF));
    // Four entries' last words form one matrix in 8.8 fixed point, so -256 to 255 means -1.0 to
    // just under 1.0.
    Oam16(i, 3, static_cast<uint16_t>(Next() % 512 - 256));
  }
}

void Bind() {
  PpuMemoryBinding binding{gMem.io, gMem.vram, gMem.palette, gMem.palette + 256, gMem.oam};
  bind_qvk_memory(&binding);
  SetPpuLineCallback(NoLineWork);
}

void BM_BusyFrame(benchmark::State& state) {
  FillScene(4);
  PlaceSprites(128, true);
  Set16(0x000, static_cast<uint16_t>(0x1F << 8 | 1 << 6 | 1 << 13 | 1 << 14));
  // The two windows overlap at x 90 to 119, y 40 to 129, where window 0 takes precedence.
  Set16(0x040, 20 << 8 | 120);
  Set16(0x042, 90 << 8 | 220);
  Set16(0x044, 10 << 8 | 130);
  Set16(0x046, 40 << 8 | 150);
  // Window 1 leaves out background 3; outside both windows background 2 and blending are off, so
  // the layer set changes within a line.
  Set16(0x048, 0x3F | 0x37 << 8);
  Set16(0x04A, 0x1B);
  Set16(0x050, 1 << 6 | 0x13 | 0x2C << 8);
  Set16(0x052, 10 | 6 << 8);
  Bind();
  for (auto _ : state) {
    RenderFrameScanlines({240, 240, kPpuLayersAllText});
    benchmark::DoNotOptimize(PpuOutputBuffer()[0]);
  }
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

// Keeps the display control from FillScene, so there are no windows or blending, and the 88
// sprites not placed stay hidden.
void BM_TypicalMapFrame(benchmark::State& state) {
  FillScene(3);
  PlaceSprites(40, false);
  Bind();
  for (auto _ : state) {
    RenderFrameScanlines({240, 240, kPpuLayersAllText});
    benchmark::DoNotOptimize(PpuOutputBuffer()[0]);
  }
}
BENCHMARK(BM_TypicalMapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
