#include "tests/port/video/random_scene.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "port/core/memory_map.h"
#include "port/video/ppu.h"

namespace {

// A small generator of our own, so that a seed gives the same scene with any
// standard library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Range(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  uint16_t Bits16() { return static_cast<uint16_t>(Next()); }

 private:
  uint64_t state_;
};

constexpr int kDisplayControl = 0x00;
constexpr int kAffineX = 0x28;
constexpr int kAffineY = 0x2C;

// The registers the renderer reads, any of which a line callback may rewrite.
constexpr uint16_t kLineRegisters[] = {
    0x00,                                            // display control
    0x08, 0x0A, 0x0C, 0x0E,                          // background controls
    0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E,  // background offsets
    0x20, 0x22, 0x24, 0x26,                          // background 2 transform
    0x28, 0x2A, 0x2C, 0x2E,                          // background 2 reference point halves
    0x40, 0x42, 0x44, 0x46,                          // window edges
    0x48, 0x4A, 0x4C,                                // window layer sets, mosaic
    0x50, 0x52, 0x54,                                // blending and brightness
};

void Put16(uint8_t* bytes, uint32_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Get16(const uint8_t* bytes, uint32_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

int Bit(bool set, int bit) { return set ? 1 << bit : 0; }

uint16_t RandomDisplayControl(Rng& rng, uint8_t layerSet) {
  int value = layerSet == kPpuLayersAllText ? 0 : rng.Range(1, 2);
  value |= rng.Below(8) << 3;  // bits the renderer ignores
  value |= Bit(rng.Chance(50), 6) | Bit(rng.Chance(3), 7);
  for (int bit = 8; bit <= 11; ++bit) value |= Bit(rng.Chance(75), bit);
  value |= Bit(rng.Chance(85), 12);
  for (int bit = 13; bit <= 15; ++bit) value |= Bit(rng.Chance(35), bit);
  return static_cast<uint16_t>(value);
}

uint16_t RandomBackgroundControl(Rng& rng) {
  return static_cast<uint16_t>(rng.Below(4) | rng.Below(4) << 2 | rng.Below(4) << 4 | Bit(rng.Chance(25), 6) |
                               Bit(rng.Chance(30), 7) | rng.Below(32) << 8 | Bit(rng.Chance(50), 13) |
                               rng.Below(4) << 14);
}

// One component of a 2x2 transform in 8.8 fixed point: often a plain zoom
// or flip, sometimes anything.
uint16_t RandomTransformComponent(Rng& rng, bool diagonal) {
  switch (rng.Below(4)) {
    case 0: return diagonal ? 256 : 0;
    case 1: return static_cast<uint16_t>(diagonal ? rng.Range(-512, 512) : rng.Range(-128, 128));
    case 2: return static_cast<uint16_t>(rng.Range(-64, 64));
    default: return rng.Bits16();
  }
}

// A reference point within a few screens of the map, with junk in the four
// bits above the 28 the renderer reads.
uint32_t RandomReferencePoint(Rng& rng) {
  const int32_t point = rng.Range(-256 * 256, 1280 * 256);
  return (static_cast<uint32_t>(point) & 0x0FFFFFFF) | static_cast<uint32_t>(rng.Below(16)) << 28;
}

// Window edges (start << 8 | end): mostly an ordinary span inside the
// screen, sometimes anything (wrapping spans included), sometimes both edges
// about the screen's far edge, where they are clamped.
uint16_t RandomWindowSpan(Rng& rng, int extent) {
  switch (rng.Below(5)) {
    case 0: return rng.Bits16();
    case 1: return static_cast<uint16_t>(rng.Range(extent - 16, 255) << 8 | rng.Range(extent - 16, 255));
    default: {
      const int start = rng.Below(extent);
      return static_cast<uint16_t>(start << 8 | std::min(255, start + rng.Below(extent - start + 16)));
    }
  }
}

uint16_t RandomRegister(Rng& rng, int offset, uint8_t layerSet) {
  if (offset == kDisplayControl) return RandomDisplayControl(rng, layerSet);
  if (offset >= 0x08 && offset <= 0x0E) return RandomBackgroundControl(rng);
  if (offset >= 0x10 && offset <= 0x1E) return rng.Bits16();  // bits 9-15 are ignored
  if (offset == 0x20 || offset == 0x26) return RandomTransformComponent(rng, true);
  if (offset == 0x22 || offset == 0x24) return RandomTransformComponent(rng, false);
  if (offset >= 0x28 && offset <= 0x2E)
    return static_cast<uint16_t>(RandomReferencePoint(rng) >> (offset & 2) * 8);
  if (offset == 0x40 || offset == 0x42) return RandomWindowSpan(rng, 240);
  if (offset == 0x44 || offset == 0x46) return RandomWindowSpan(rng, 160);
  switch (offset) {
    case 0x4C: {  // mosaic: off, small blocks or anything
      const int kind = rng.Below(3);
      return kind == 0 ? 0 : kind == 1 ? rng.Bits16() & 0x3333 : rng.Bits16();
    }
    case 0x52:
      return rng.Chance(70) ? static_cast<uint16_t>(rng.Below(17) | rng.Below(17) << 8) : rng.Bits16();
    case 0x54: return rng.Chance(70) ? static_cast<uint16_t>(rng.Below(17)) : rng.Bits16();
    default: return rng.Bits16();  // window layer sets, blend control
  }
}

void MakeRegisters(Rng& rng, RandomScene* scene) {
  std::memset(scene->io, 0, sizeof(scene->io));
  for (uint16_t offset : kLineRegisters) {
    if (offset == kAffineX || offset == kAffineY) {
      const uint32_t point = RandomReferencePoint(rng);
      Put16(scene->io, offset, static_cast<uint16_t>(point));
      Put16(scene->io, offset + 2, static_cast<uint16_t>(point >> 16));
    } else if (offset != kAffineX + 2 && offset != kAffineY + 2) {
      Put16(scene->io, offset, RandomRegister(rng, offset, scene->layerSet));
    }
  }
}

// Tiles everywhere in VRAM, 32 bytes at a time, each with its own share of
// transparent pixels so that layers overlap in places and show through in
// others.
void MakeTiles(Rng& rng, uint8_t* vram) {
  static constexpr int kOpaquePercent[] = {0, 0, 30, 60, 90, 100};
  for (uint32_t chunk = 0; chunk < 0x18000; chunk += 32) {
    const int opaque = kOpaquePercent[rng.Below(std::size(kOpaquePercent))];
    for (uint32_t i = 0; i < 32; ++i) {
      const int low = rng.Chance(opaque) ? rng.Range(1, 15) : 0;
      const int high = rng.Chance(opaque) ? rng.Range(1, 15) : 0;
      vram[chunk + i] = static_cast<uint8_t>(low | high << 4);
    }
  }
}

// Each background's map at its screen base, over the tiles (maps of
// different backgrounds may overlap, as they may on the console).
void MakeMaps(Rng& rng, RandomScene* scene) {
  for (int bg = 0; bg < 4; ++bg) {
    const uint16_t control = Get16(scene->io, 0x08 + 2 * bg);
    const uint32_t base = ((control >> 8) & 31) * 0x800;
    const int size = control >> 14;
    if (bg == 2 && scene->layerSet == kPpuLayersAffineBg2) {
      const int tiles = (16 << size) * (16 << size);
      for (int i = 0; i < tiles; ++i) scene->vram[base + i] = static_cast<uint8_t>(rng.Below(256));
      continue;
    }
    static constexpr int kScreenBlocks[] = {1, 2, 2, 4};
    for (int i = 0; i < kScreenBlocks[size] * 1024; ++i) {
      const int tile = rng.Chance(85) ? rng.Below(512) : rng.Below(1024);
      Put16(scene->vram, base + 2 * i,
            static_cast<uint16_t>(tile | rng.Below(4) << 10 | rng.Below(16) << 12));
    }
  }
}

void MakeSprites(Rng& rng, RandomScene* scene) {
  static constexpr int kMostInUse[] = {0, 8, 32, 128};
  const int inUse = rng.Below(kMostInUse[rng.Below(4)] + 1);
  for (int i = 0; i < 128; ++i) {
    uint8_t* entry = scene->oam + i * 8;
    int attr0;
    if (i >= inUse) {
      // Unused entries are hidden or have the shape that is never drawn.
      attr0 = rng.Bits16();
      attr0 = rng.Chance(85) ? (attr0 & ~0x100) | 0x200 : attr0 | 0xC000;
    } else {
      const bool affine = rng.Chance(30);
      const int mode = rng.Chance(65) ? 0 : rng.Chance(45) ? 1 : rng.Chance(80) ? 2 : 3;
      attr0 = (rng.Chance(80) ? rng.Below(160) : rng.Below(256)) | Bit(affine, 8) |
              Bit(rng.Chance(affine ? 50 : 3), 9) | mode << 10 | Bit(rng.Chance(20), 12) |
              Bit(rng.Chance(30), 13) | (rng.Chance(3) ? 3 : rng.Below(3)) << 14;
    }
    const int x = rng.Chance(80) ? rng.Below(scene->width) : rng.Below(512);
    const int attr1 = x | rng.Below(32) << 9 | rng.Below(4) << 14;  // group, or flips and junk
    const int tile = rng.Chance(85) ? rng.Below(512) : rng.Below(1024);
    const int attr2 = tile | rng.Below(4) << 10 | rng.Below(16) << 12;
    Put16(entry, 0, static_cast<uint16_t>(attr0));
    Put16(entry, 2, static_cast<uint16_t>(attr1));
    Put16(entry, 4, static_cast<uint16_t>(attr2));
  }
  for (int group = 0; group < 32; ++group) {
    for (int component = 0; component < 4; ++component) {
      const bool diagonal = component == 0 || component == 3;
      Put16(scene->oam + (group * 4 + component) * 8, 6, RandomTransformComponent(rng, diagonal));
    }
  }
}

void AddWrite(RandomScene* scene, int line, SceneWrite::Memory memory, int offset, uint16_t value) {
  scene->lineWrites.push_back({static_cast<uint8_t>(line), memory, static_cast<uint16_t>(offset), value});
}

void AddReferencePointWrite(RandomScene* scene, int line, int offset, uint32_t point) {
  AddWrite(scene, line, SceneWrite::kIo, offset, static_cast<uint16_t>(point));
  AddWrite(scene, line, SceneWrite::kIo, offset + 2, static_cast<uint16_t>(point >> 16));
}

// What the game's line handlers do: odd register writes, registers rewritten
// on every line of a band, palette colours changed, affine reference points
// rewritten (mostly with the value they hold, sometimes with a new one).
void MakeLineWrites(Rng& rng, RandomScene* scene) {
  scene->lineWrites.clear();
  if (rng.Chance(40)) return;
  for (int effect = rng.Range(1, 4); effect > 0; --effect) {
    const int first = rng.Below(160);
    const int last = rng.Range(first, 159);
    const int offset = kLineRegisters[rng.Below(std::size(kLineRegisters))];
    switch (rng.Below(4)) {
      case 0:
        for (int n = rng.Range(1, 8); n > 0; --n) {
          const int other = kLineRegisters[rng.Below(std::size(kLineRegisters))];
          AddWrite(scene, rng.Below(160), SceneWrite::kIo, other,
                   RandomRegister(rng, other, scene->layerSet));
        }
        break;
      case 1: {
        const bool ramp = rng.Chance(50);
        const uint16_t base = RandomRegister(rng, offset, scene->layerSet);
        const int step = rng.Range(-3, 3);
        for (int line = first; line <= last; ++line) {
          const uint16_t value = ramp ? static_cast<uint16_t>(base + step * (line - first))
                                      : RandomRegister(rng, offset, scene->layerSet);
          AddWrite(scene, line, SceneWrite::kIo, offset, value);
        }
        break;
      }
      case 2:
        for (int n = rng.Range(1, 16); n > 0; --n) {
          AddWrite(scene, rng.Below(160), SceneWrite::kPalette, 2 * rng.Below(512), rng.Bits16());
        }
        break;
      default: {
        const int point = rng.Chance(50) ? kAffineX : kAffineY;
        uint32_t value = rng.Chance(50)
                             ? Get16(scene->io, point) | uint32_t{Get16(scene->io, point + 2)} << 16
                             : RandomReferencePoint(rng);
        for (int line = first; line <= last; ++line) {
          if (rng.Chance(15)) {
            value = RandomReferencePoint(rng);
          } else if (rng.Chance(15)) {
            value ^= static_cast<uint32_t>(rng.Below(16)) << 28;  // same point, other junk
          }
          AddReferencePointWrite(scene, line, point, value);
        }
        break;
      }
    }
  }
  std::stable_sort(scene->lineWrites.begin(), scene->lineWrites.end(),
                   [](const SceneWrite& a, const SceneWrite& b) { return a.line < b.line; });
}

const RandomScene* g_appliedScene = nullptr;

}  // namespace

void MakeRandomScene(uint64_t seed, RandomScene* scene) {
  Rng rng(seed);
  scene->seed = seed;
  const int widthKind = rng.Below(10);
  scene->width = static_cast<uint16_t>(widthKind < 3 ? 240 : widthKind < 6 ? 320 : rng.Range(240, 320));
  scene->layerSet = rng.Chance(50) ? kPpuLayersAllText : kPpuLayersAffineBg2;
  MakeRegisters(rng, scene);
  for (uint32_t i = 0; i < sizeof(scene->palette); i += 2) Put16(scene->palette, i, rng.Bits16());
  MakeTiles(rng, scene->vram);
  MakeMaps(rng, scene);
  MakeSprites(rng, scene);
  MakeLineWrites(rng, scene);
}

void ApplyScene(const RandomScene& scene) {
  std::memcpy(ConsoleAddress(kIoBase), scene.io, sizeof(scene.io));
  std::memcpy(ConsoleAddress(kPaletteBase), scene.palette, sizeof(scene.palette));
  std::memcpy(ConsoleAddress(kVramBase), scene.vram, sizeof(scene.vram));
  std::memcpy(ConsoleAddress(kOamBase), scene.oam, sizeof(scene.oam));
  g_appliedScene = &scene;
}

void SceneLineCallback(int line) {
  if (!g_appliedScene) return;
  for (const SceneWrite& write : g_appliedScene->lineWrites) {
    if (write.line != line) continue;
    const uint32_t base = write.memory == SceneWrite::kIo ? kIoBase : kPaletteBase;
    Put16(ConsoleAddress(base), write.offset, write.value);
  }
}
