/*
 * Builds the side sequences' two tables as test data: MotionTable returns its bytes for the caller
 * to place, while PutSelfThunderTable writes straight into the ROM and reports where each block
 * went. MotionPixel and MotionTable both take their orders from PixelAt, so a test's expected
 * pixels follow the unspoiled table by construction.
 */
#include "tests/harness/side_sequence_rom.h"

#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace side_sequence_rom {

namespace {

constexpr int kOrders[6] = {0, 1, 1, 1, 2, 0};  // rows 2-7: forwards, backwards, by columns

// Takes rows 2-7 and positions 0-63 only; nothing checks either. By columns, position 10 gives 2 *
// 8 + 1 = 17, which is x 1, y 2.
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
  // Low byte first, negatives in two's complement: -2 becomes FE FF.
  const auto put16 = [&bytes](int v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  // Each row opens with its count of pairs, so 5 announces the ten numbers after it.
  put16(5);
  for (int v : {2, 2, -2, -2, 1, 1, -1, -1, 0, 0}) put16(v);
  put16(40);
  // Six rounds of (0, 2), (0, 2), (0, -2), (0, -2); four of the same by 1.
  for (int i = 0; i < 40; ++i) {
    const int step = i < 24 ? 2 : 1;
    const int y = i % 4 < 2 ? step : -step;
    put16(0);
    // Step 39 is -1 and turns into 0 when spoiled; the row keeps its length.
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
  // A block of 32 16-bit entries of one value, compressed.
  const auto block = [](uint16_t value) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 32; ++i) {
      bytes.push_back(static_cast<uint8_t>(value));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return EncodeLz77(bytes);
  };
  // A `fixed` of 0 means the next free place. Only those blocks move `next`, rounded up to a word:
  // 13 bytes advance it by 16.
  const auto place = [&rom, &next, &block](uint32_t fixed, uint16_t value) {
    const std::vector<uint8_t> bytes = block(value);
    uint32_t at = fixed;
    if (!at) {
      at = next;
      next += static_cast<uint32_t>((bytes.size() + 3) / 4 * 4);
    }
    rom.PutBytes(at, bytes);
    return at;
  };
  for (int i = 0; i < 16; ++i) {
    const bool first = i == 0;
    out.gfx[i] = place(first ? 0x08A38E30 : 0, static_cast<uint16_t>(i));
    out.nearMap[i] = place(first ? 0x08A3D174 : 0, static_cast<uint16_t>(kSelfThunderNearEntry + i));
    out.farMap[i] = place(first ? 0x08A3E748 : 0, static_cast<uint16_t>(kSelfThunderFarEntry + i));
    const uint32_t record = address + 20 * static_cast<uint32_t>(i);
    rom.Put32(record, 4);
    rom.Put32(record + 4, out.gfx[i]);
    rom.Put32(record + 8, out.nearMap[i]);
    rom.Put32(record + 12, out.farMap[i]);
    rom.Put32(record + 16, i < 14 ? 0x08A3FC7C : 0x08A3FC9C);
  }
  // The end mark stands where a seventeenth record would start, 320 bytes in.
  rom.Put32(address + 20 * 16, 0xFFFFFFFF);
  return out;
}

}  // namespace side_sequence_rom
