// Seeded random video scenes for differential tests: registers that use every
// feature the renderer draws (all layer kinds, sizes, windows, mosaic, blending,
// sprites of every kind), random tiles, maps, palettes and sprite entries, and
// optionally register and palette writes made between lines.
#pragma once

#include <cstdint>
#include <vector>

// A 16-bit write made before line `line` is drawn.
struct SceneWrite {
  enum Memory : uint8_t { kIo, kPalette };
  uint8_t line;
  Memory memory;
  uint16_t offset;  // bytes into the I/O block or the 1 KB palette memory
  uint16_t value;
};

struct RandomScene {
  uint64_t seed;
  uint16_t width;    // 240..320
  uint8_t layerSet;  // kPpuLayersAllText or kPpuLayersAffineBg2
  uint8_t io[0x400];
  uint8_t palette[0x400];  // background colours, then sprite colours
  uint8_t vram[0x18000];
  uint8_t oam[0x400];
  std::vector<SceneWrite> lineWrites;  // in line order; empty: no callback
};

void MakeRandomScene(uint64_t seed, RandomScene* scene);

// Copies the scene into the console memories and makes its line writes the
// ones that SceneLineCallback performs.
void ApplyScene(const RandomScene& scene);

// A renderer line callback: performs the applied scene's writes for `line`.
void SceneLineCallback(int line);
