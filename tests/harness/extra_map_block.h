// Builds extra-map blocks (block 6 of save memory) for tests: a sound block
// by default, with hooks to damage any part of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ExtraMapBlockBuilder {
 public:
  // Places in the unpacked chapter data (from the extra chapter area's start).
  static constexpr uint32_t kRecordAt = 112;
  static constexpr uint32_t kNameAt = kRecordAt + 152;
  static constexpr uint32_t kTitleAt = kNameAt + 8;
  static constexpr uint32_t kChangesAt = kTitleAt + 16;
  static constexpr uint32_t kEventsAt = kChangesAt + 16;
  static constexpr uint32_t kAreaBytes = kEventsAt + 8;

  uint8_t id = 7;
  int language = 0;
  int mapWidth = 4;
  int mapHeight = 3;
  uint8_t weather = 2;  // the record's byte 22, to tell the record apart
  std::string name = "X01";
  std::string title = "Far shore";
  // The ROM's asset entries the record names for its map graphics; the
  // fixture's ROM must hold them (ExtraMapTest places them).
  uint8_t tilesetAsset = 1;
  uint8_t paletteAsset = 2;
  uint8_t tileConfigAsset = 3;
  // Run on the unpacked chapter data and the unpacked map before they are
  // compressed.
  std::function<void(std::vector<uint8_t>& area)> editArea;
  std::function<void(std::vector<uint8_t>& map)> editMap;

  // The chapter data unpacked, as the extra chapter area then holds it
  // (before the loader fills the interface fields).
  std::vector<uint8_t> Area() const;
  std::vector<uint8_t> Map() const;  // width, height, metatile values
  // The whole 3,072-byte block, its header and checksum consistent.
  std::vector<uint8_t> Build() const;

  // Header fields, for damaging a built block.
  static constexpr uint32_t kLengthAt = 4;
  static constexpr uint32_t kChecksumAt = 6;
  static constexpr uint32_t kVersionAt = 8;
  static constexpr uint32_t kMapOffsetAt = 16;
  static constexpr uint32_t kMapLengthAt = 24;
  static constexpr uint32_t kRecordLengthAt = 26;
  static constexpr uint32_t kRecordOffsetAt = 32;
  // Recomputes the checksum over the length the header states, as far as
  // the block goes.
  static void FixChecksum(std::vector<uint8_t>& block);
  // Writes the block into save memory at its place.
  static void Store(const std::vector<uint8_t>& block);
};
