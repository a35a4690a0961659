/*
 * Builds event pictures from seeds and writes the address records that lead to them. The Add
 * functions place one piece each and return its address; PutTable and PutWide only write
 * addresses. The PutFull functions do both, data first, and return the addresses for tests to
 * compare or alter.
 */
#include "tests/harness/event_picture_rom.h"

#include <vector>

#include "tests/harness/encoders.h"

namespace event_picture_rom {

uint32_t AddGraphics(RomBuilder& rom, int seed, int bytes) {
  std::vector<uint8_t> graphics(static_cast<size_t>(bytes));
  // Values wrap at 256: seed 250 gives 4 at index 10.
  for (size_t i = 0; i < graphics.size(); ++i) graphics[i] = GraphicsByte(seed, static_cast<int>(i));
  return rom.Add(EncodeLz77(graphics));
}

uint32_t AddTilemap(RomBuilder& rom, int seed, int width, int height) {
  // The default 3 x 2 map becomes the size bytes 2, 1 and six little-endian entries, 14 bytes,
  // uncompressed.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1)};
  for (int i = 0; i < width * height; ++i) {
    const uint16_t entry = TilemapEntry(seed, i);
    bytes.push_back(static_cast<uint8_t>(entry));
    bytes.push_back(static_cast<uint8_t>(entry >> 8));
  }
  return rom.Add(bytes);
}

uint32_t AddPalette(RomBuilder& rom, int seed) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 128; ++i) {
    const uint16_t color = Color(seed, i);
    bytes.push_back(static_cast<uint8_t>(color));
    bytes.push_back(static_cast<uint8_t>(color >> 8));
  }
  return rom.Add(bytes);
}

void PutTable(RomBuilder& rom, uint32_t address, const Records& records) {
  for (int n = 0; n < kCount; ++n) {
    // Records are 12 bytes apart, so the last, 53, starts at offset 636.
    const uint32_t at = address + 12u * static_cast<uint32_t>(n);
    const Record& record = records[static_cast<size_t>(n)];
    rom.Put32(at, record.graphics);
    rom.Put32(at + 4, record.tilemap);
    rom.Put32(at + 8, record.palette);
  }
}

Records PutFullTable(RomBuilder& rom, uint32_t address) {
  Records records{};
  for (int n = 0; n < kCount; ++n)
    records[static_cast<size_t>(n)] = {AddGraphics(rom, n + 1), AddTilemap(rom, n + 1),
                                       AddPalette(rom, n + 1)};
  PutTable(rom, address, records);
  return records;
}

// Ten graphics addresses fill offsets 0 to 36, the tilemap's follows at 40 and the palette's at
// 44.
void PutWide(RomBuilder& rom, uint32_t address, const Wide& wide) {
  for (int k = 0; k < kWideBlocks; ++k)
    rom.Put32(address + 4u * static_cast<uint32_t>(k), wide.graphics[static_cast<size_t>(k)]);
  rom.Put32(address + 4u * kWideBlocks, wide.tilemap);
  rom.Put32(address + 4u * kWideBlocks + 4, wide.palette);
}

Wide PutFullWide(RomBuilder& rom, uint32_t address, int seed) {
  Wide wide{};
  // Each block has its own seed, while tilemap and palette share block 0's.
  for (int k = 0; k < kWideBlocks; ++k) wide.graphics[static_cast<size_t>(k)] = AddGraphics(rom, seed + k);
  wide.tilemap = AddTilemap(rom, seed);
  wide.palette = AddPalette(rom, seed);
  PutWide(rom, address, wide);
  return wide;
}

}  // namespace event_picture_rom
