// The world-map sparkle's pieces: for each of its three sizes, one quarter
// graphic shown four times around the centre, mirrored horizontally,
// vertically or both.
#pragma once

#include <cstdint>

constexpr int kGmapSparkleSizeCount = 3;  // 16, 32 and 64 pixels across
constexpr int kGmapSparkleQuarterCount = 4;

struct GmapSparklePart {
  const uint16_t* sprite;  // a one-sprite list: semi-transparent, square, its size and mirroring
  uint8_t tileOffset;      // from the sparkle's first tile
  int8_t dx;               // the quarter's top-left corner from the centre
  int8_t dy;
};

extern const GmapSparklePart kGmapSparklePartTable[kGmapSparkleSizeCount][kGmapSparkleQuarterCount];
