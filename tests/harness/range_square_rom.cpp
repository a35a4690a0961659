#include "tests/harness/range_square_rom.h"

#include <cmath>
#include <vector>

#include "mapplay/range_display.h"
#include "tests/harness/rom_builder.h"

namespace range_square_rom {

namespace {

constexpr uint32_t kRamps[] = {kRangeBlueRampRom, kRangeRedRampRom, kRangeGreenRampRom};
constexpr int kRampColors = 48;

}  // namespace

uint32_t PutSquares(RomBuilder& rom) {
  rom.PutBytes(kRangeSquareFirstFrameRom, std::vector<uint8_t>(kRangeSquareFrameBytes, FrameByte(0)));
  uint32_t frames[kRangeSquareFrameCount] = {kRangeSquareFirstFrameRom};
  for (int n = 1; n < kRangeSquareFrameCount; ++n)
    frames[n] = rom.Add(std::vector<uint8_t>(kRangeSquareFrameBytes, FrameByte(n)));
  const uint32_t table = rom.Allocate(4 * kRangeSquareFrameCount);
  for (int n = 0; n < kRangeSquareFrameCount; ++n) rom.Put32(table + 4 * n, frames[n]);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < kRampColors; ++i) rom.Put16(kRamps[r] + 2 * i, RampColor(r, i));
  return table;
}

uint32_t PutReadableSquares(RomBuilder& rom) {
  // Frame n: a square of colour 1 about the cell's middle, growing over the
  // appear animation's frames 2 to 6 to the whole cell less a clear
  // one-pixel rim, which parts neighbouring squares; frames 0, 1 and 7 are
  // whole. The four tiles in the order top left, top right, bottom left,
  // bottom right.
  auto frame = [](int n) {
    const int half = n >= 2 && n <= 6 ? 2 + n : 7;
    std::vector<uint8_t> tiles(kRangeSquareFrameBytes, 0);
    for (int y = 8 - half; y < 8 + half; ++y) {
      for (int x = 8 - half; x < 8 + half; ++x) {
        if (x < 1 || y < 1 || x > 14 || y > 14) continue;
        uint8_t& byte = tiles[static_cast<size_t>(32 * (y / 8 * 2 + x / 8) + 4 * (y % 8) + x % 8 / 2)];
        byte = static_cast<uint8_t>(byte | 1 << 4 * (x % 2));
      }
    }
    return tiles;
  };
  rom.PutBytes(kRangeSquareFirstFrameRom, frame(0));
  uint32_t frames[kRangeSquareFrameCount] = {kRangeSquareFirstFrameRom};
  for (int n = 1; n < kRangeSquareFrameCount; ++n) frames[n] = rom.Add(frame(n));
  const uint32_t table = rom.Allocate(4 * kRangeSquareFrameCount);
  for (int n = 0; n < kRangeSquareFrameCount; ++n) rom.Put32(table + 4 * n, frames[n]);
  // Each ramp one colour pulsing gently over the 32 steps of its cycle: the
  // movement's blue, the attack's red, the staff's green.
  for (int i = 0; i < kRampColors; ++i) {
    const int w = static_cast<int>(std::lround(3.0 + 3.0 * std::sin(2 * 3.14159265358979 * i / 32)));
    const uint16_t colours[] = {static_cast<uint16_t>((4 + w) | (10 + w) << 5 | 31 << 10),
                                static_cast<uint16_t>(31 | (4 + w) << 5 | (4 + w) << 10),
                                static_cast<uint16_t>((4 + w) | 28 << 5 | (6 + w) << 10)};
    for (int r = 0; r < 3; ++r) rom.Put16(kRamps[r] + 2 * i, colours[r]);
  }
  return table;
}

}  // namespace range_square_rom
