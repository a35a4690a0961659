#include "tests/harness/range_square_rom.h"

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

}  // namespace range_square_rom
