// A synthetic console video state bound to the renderer, with helpers to
// build tiles, maps, palettes and sprites and to read the rendered frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "port/video/ppu.h"

// 15-bit console colour and the pixel the renderer makes of it.
constexpr uint16_t Rgb15(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }
constexpr uint32_t Pixel(int r, int g, int b) {
  return static_cast<uint32_t>(r << 3 | g << 11 | b << 19) | 0xFF000000u;
}
constexpr uint32_t PixelOf(uint16_t c) { return Pixel(c & 31, (c >> 5) & 31, (c >> 10) & 31); }

struct VideoMemory {
  uint8_t io[0x400];
  uint8_t vram[0x18000];
  uint16_t palette[512];  // background colours, then sprite colours
  uint8_t oam[0x400];
};

class VideoTest : public ::testing::Test {
 public:
  void SetUp() override {
    mem_ = std::make_unique<VideoMemory>();
    std::memset(mem_.get(), 0, sizeof(VideoMemory));
    PpuMemoryBinding binding{mem_->io, mem_->vram, mem_->palette, mem_->palette + 256, mem_->oam};
    bind_qvk_memory(&binding);
    SetPpuLineCallback(nullptr);
    for (int i = 0; i < 128; ++i) Sprite(i, 0x200, 0, 0);  // hidden
  }
  void TearDown() override { SetPpuLineCallback(nullptr); }

  void Set16(uint32_t offset, uint16_t v) { std::memcpy(mem_->io + offset, &v, 2); }
  void Set32(uint32_t offset, uint32_t v) { std::memcpy(mem_->io + offset, &v, 4); }
  uint16_t Get16(uint32_t offset) const {
    uint16_t v;
    std::memcpy(&v, mem_->io + offset, 2);
    return v;
  }
  void Display(uint16_t v) { Set16(0x000, v); }
  void BgControl(int bg, uint16_t v) { Set16(0x008 + 2 * bg, v); }
  void BgOffset(int bg, uint16_t h, uint16_t v) {
    Set16(0x010 + 4 * bg, h);
    Set16(0x012 + 4 * bg, v);
  }
  void BgColour(int i, uint16_t c) { mem_->palette[i] = c; }
  void SpriteColour(int i, uint16_t c) { mem_->palette[256 + i] = c; }

  // A 16-colour tile at a byte address, pixel indices from f(x, y).
  template <typename F>
  void Tile4At(uint32_t address, F f) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; x += 2)
        mem_->vram[address + y * 4 + x / 2] = static_cast<uint8_t>((f(x, y) & 15) | (f(x + 1, y) & 15) << 4);
  }
  template <typename F>
  void Tile8At(uint32_t address, F f) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) mem_->vram[address + y * 8 + x] = static_cast<uint8_t>(f(x, y));
  }
  void SolidTile4(uint32_t address, int index) {
    Tile4At(address, [=](int, int) { return index; });
  }
  void SolidTile8(uint32_t address, int index) {
    Tile8At(address, [=](int, int) { return index; });
  }
  void Vram16(uint32_t address, uint16_t v) { std::memcpy(mem_->vram + address, &v, 2); }

  // Map entry of a text background at logical tile (col, row), placed in the
  // screen block that holds it for the map size.
  void TextMapEntry(uint32_t screenBase, int size, int col, int row, uint16_t entry) {
    const int perRow = (size & 1) ? 2 : 1;
    const int block = (col / 32) + (row / 32) * perRow;
    Vram16(screenBase + block * 0x800 + ((row % 32) * 32 + col % 32) * 2, entry);
  }

  void Sprite(int i, uint16_t a0, uint16_t a1, uint16_t a2) {
    std::memcpy(mem_->oam + i * 8, &a0, 2);
    std::memcpy(mem_->oam + i * 8 + 2, &a1, 2);
    std::memcpy(mem_->oam + i * 8 + 4, &a2, 2);
  }
  void AffineGroup(int g, int16_t a, int16_t b, int16_t c, int16_t d) {
    const int16_t p[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) std::memcpy(mem_->oam + (g * 4 + k) * 8 + 6, &p[k], 2);
  }

  void Render(uint16_t width = 240, uint8_t layerSet = kPpuLayersAllText, uint16_t stride = 0) {
    RenderFrameScanlines({width, stride ? stride : width, layerSet});
  }
  uint32_t At(int x, int line) const { return PpuOutputBuffer()[line * PpuLineStride() + x]; }

  std::unique_ptr<VideoMemory> mem_;
};
