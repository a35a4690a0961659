#include "tests/harness/side_sequence_rom.h"

#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace side_sequence_rom {

namespace {

constexpr int kOrders[6] = {0, 1, 1, 1, 2, 0};  // rows 2-7: forwards, backwards, by columns

int PixelAt(int row, int i) {
  switch (kOrders[row - 2]) {
    case 1: return 63 - i;
    case 2: return (i % 8) * 8 + i / 8;
    default: return i;
  }
}

}  // namespace

void MotionPixel(int row, int i, int* x, int* y) {
  const int p = PixelAt(row, i);
  *x = p % 8;
  *y = p / 8;
}

std::vector<uint8_t> MotionTable(MotionSpoil spoil) {
  std::vector<uint8_t> bytes;
  const auto put16 = [&bytes](int v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  put16(5);
  for (int v : {2, 2, -2, -2, 1, 1, -1, -1, 0, 0}) put16(v);
  put16(40);
  // Six rounds of (0, 2), (0, 2), (0, -2), (0, -2); four of the same by 1.
  for (int i = 0; i < 40; ++i) {
    const int step = i < 24 ? 2 : 1;
    const int y = i % 4 < 2 ? step : -step;
    put16(0);
    put16(spoil == MotionSpoil::kRowOneChanged && i == 39 ? y + 1 : y);
  }
  for (int row = 2; row <= 7; ++row) {
    put16(64);
    for (int i = 0; i < 64; ++i) {
      int p = PixelAt(row, i);
      if (spoil == MotionSpoil::kRowNotAPermutation && row == 6 && i == 63) p = 0;
      if (spoil == MotionSpoil::kRowsThreeAndFourDiffer && row == 4) p = PixelAt(2, i);
      put16(p % 8), put16(p / 8);
    }
  }
  return bytes;
}

SelfThunderFrameAddresses PutSelfThunderTable(RomBuilder& rom, uint32_t address, uint32_t dataAddress) {
  SelfThunderFrameAddresses out{};
  uint32_t next = dataAddress;
  const auto place = [&rom, &next](uint8_t fill) {
    const std::vector<uint8_t> block = EncodeLz77(std::vector<uint8_t>(64, fill));
    const uint32_t at = next;
    rom.PutBytes(at, block);
    next += static_cast<uint32_t>((block.size() + 3) / 4 * 4);
    return at;
  };
  for (int i = 0; i < 16; ++i) {
    out.gfx[i] = i == 0 ? 0x08A38E30 : place(static_cast<uint8_t>(i));
    out.nearMap[i] = i == 0 ? 0x08A3D174 : place(static_cast<uint8_t>(0x40 + i));
    out.farMap[i] = i == 0 ? 0x08A3E748 : place(static_cast<uint8_t>(0x80 + i));
    const uint32_t record = address + 20 * static_cast<uint32_t>(i);
    rom.Put32(record, 4);
    rom.Put32(record + 4, out.gfx[i]);
    rom.Put32(record + 8, out.nearMap[i]);
    rom.Put32(record + 12, out.farMap[i]);
    rom.Put32(record + 16, i < 14 ? 0x08A3FC7C : 0x08A3FC9C);
  }
  for (uint32_t first : {out.gfx[0], out.nearMap[0], out.farMap[0]})
    rom.PutBytes(first, EncodeLz77(std::vector<uint8_t>(64, 1)));
  rom.Put32(address + 20 * 16, 0xFFFFFFFF);
  return out;
}

}  // namespace side_sequence_rom
