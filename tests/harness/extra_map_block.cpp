/*
 * Packs a map and its chapter data into a block that tests can damage piece by piece. Build
 * compresses the results of Map and Area, each already passed through its edit hook, lays them
 * after a 40-byte header and finishes with the checksum. Store copies a block to save memory; a
 * test that alters a built block calls FixChecksum first if the sum must still match.
 */
#include "tests/harness/extra_map_block.h"

#include <cstring>

#include "port/core/memory_map.h"
#include "tests/harness/encoders.h"

namespace {

constexpr uint32_t kAreaAddress = 0x0203F000;
constexpr uint32_t kBlockBytes = 3072;
constexpr uint32_t kBlockAddress = 0x0E007400;
constexpr uint32_t kHeaderBytes = 40;

void Put64(std::vector<uint8_t>& bytes, uint32_t at, uint64_t value) { std::memcpy(&bytes[at], &value, 8); }
void Put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void Put16(std::vector<uint8_t>& bytes, uint32_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); }

}  // namespace

std::vector<uint8_t> ExtraMapBlockBuilder::Area() const {
  std::vector<uint8_t> area(kAreaBytes, 0);
  // The area holds absolute addresses, not offsets: the record at 112 is named as 0x0203F070.
  Put64(area, 0, kAreaAddress + kRecordAt);
  Put64(area, 8, kAreaAddress + kChangesAt);
  Put64(area, 16, kAreaAddress + kEventsAt);
  Put64(area, 24, kAreaAddress + kTitleAt);
  Put64(area, kRecordAt, kAreaAddress + kNameAt);
  area[kRecordAt + 8] = tilesetAsset;
  area[kRecordAt + 10] = paletteAsset;
  area[kRecordAt + 11] = tileConfigAsset;
  area[kRecordAt + 22] = weather;
  // With its terminator the name must fit 8 bytes and the title 16: at most 7 and 15 characters.
  std::memcpy(&area[kNameAt], name.c_str(), name.size() + 1);
  std::memcpy(&area[kTitleAt], title.c_str(), title.size() + 1);
  // One change of one cell, then the end.
  area[kChangesAt] = 0;
  area[kChangesAt + 1] = 1;
  area[kChangesAt + 2] = 1;
  area[kChangesAt + 3] = 1;
  area[kChangesAt + 4] = 1;
  area[kChangesAt + 12] = 0xFF;
  area[kEventsAt] = 1;
  if (editArea) editArea(area);
  return area;
}

std::vector<uint8_t> ExtraMapBlockBuilder::Map() const {
  std::vector<uint8_t> map(2 + 2 * static_cast<size_t>(mapWidth * mapHeight), 0);
  map[0] = static_cast<uint8_t>(mapWidth);
  map[1] = static_cast<uint8_t>(mapHeight);
  for (int cell = 0; cell < mapWidth * mapHeight; ++cell)
    map[2 + 2 * cell] = static_cast<uint8_t>(4 * (cell % 8));
  if (editMap) editMap(map);
  return map;
}

std::vector<uint8_t> ExtraMapBlockBuilder::Build() const {
  const std::vector<uint8_t> map = EncodeLz77(Map());
  const std::vector<uint8_t> record = EncodeLz77(Area());
  std::vector<uint8_t> block(kBlockBytes, 0);
  std::memcpy(&block[0], "XMAP", 4);
  Put32(block, kVersionAt, (static_cast<uint32_t>(language) << 24) + 0x20223);
  block[15] = id;
  const uint32_t mapAt = kHeaderBytes;
  const uint32_t recordAt = mapAt + static_cast<uint32_t>(map.size());
  // Data too large for the block leaves only the magic, version and id set; offsets, lengths and
  // checksum stay zero.
  if (recordAt + record.size() > kBlockBytes) return block;
  std::memcpy(&block[mapAt], map.data(), map.size());
  std::memcpy(&block[recordAt], record.data(), record.size());
  Put32(block, kMapOffsetAt, mapAt);
  Put16(block, kMapLengthAt, static_cast<uint16_t>(map.size()));
  Put32(block, kRecordOffsetAt, recordAt);
  Put16(block, kRecordLengthAt, static_cast<uint16_t>(record.size()));
  // The length counts from byte 8: a 100-byte record at 60 gives 152.
  Put16(block, kLengthAt, static_cast<uint16_t>(recordAt + record.size() - 8));
  // Comes last because the sum reads the stated length and covers the header from byte 8 on.
  FixChecksum(block);
  return block;
}

void ExtraMapBlockBuilder::FixChecksum(std::vector<uint8_t>& block) {
  uint16_t length;
  std::memcpy(&length, &block[kLengthAt], 2);
  uint16_t sum = 0;
  // Whole 16-bit words are summed, so an odd last byte is left out; the second bound stops an
  // overlong length at the block's end.
  for (uint32_t i = 0; i < length / 2u && 8 + 2 * i + 1 < block.size(); ++i) {
    sum = static_cast<uint16_t>(sum + (block[8 + 2 * i] | block[9 + 2 * i] << 8));
  }
  Put16(block, kChecksumAt, sum);
}

void ExtraMapBlockBuilder::Store(const std::vector<uint8_t>& block) {
  std::memcpy(ConsoleAddress<uint8_t>(kBlockAddress), block.data(), block.size());
}
