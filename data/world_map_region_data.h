// The region map's program data: where each region's outline animation lies
// in the ROM and where the region stands on the half-scale map.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kGmapRmRegionCount = 8;

struct GmapRmBorderRecord {
  uint32_t animation;  // ROM address of the region's sprite animation file
  uint32_t zero04;
  int16_t x;  // region-map pixels
  int16_t y;
  uint32_t zero0C;
  uint32_t second;  // a second ROM address, not read
  uint32_t zero14;
};
static_assert(sizeof(GmapRmBorderRecord) == 24);
static_assert(offsetof(GmapRmBorderRecord, x) == 8);
static_assert(offsetof(GmapRmBorderRecord, second) == 16);

extern const GmapRmBorderRecord kGmapRmBorderTable[kGmapRmRegionCount];
