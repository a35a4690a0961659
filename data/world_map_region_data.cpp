/*
 * Gives each region, by its index, the ROM address of its outline animation and its place on the
 * region map; the remaining fields are 0 in every record.
 */
#include "data/world_map_region_data.h"

#include <array>

const GmapRmBorderRecord kGmapRmBorderTable[kGmapRmRegionCount] = {
    {0x09123B88, 0, 54, 40, 0, 0, 0},   // 0
    {0x09125DC4, 0, 88, 117, 0, 0, 0},  // 1
    {0x09127904, 0, 177, 87, 0, 0, 0},  // 2
    {0x09128FC0, 0, 127, 57, 0, 0, 0},  // 3
    {0x09129328, 0, 154, 44, 0, 0, 0},  // 4
    {0x0912ACA4, 0, 188, 38, 0, 0, 0},  // 5
    {0x0912C054, 0, 132, 48, 0, 0, 0},  // 6
    {0x0912DA18, 0, 101, 74, 0, 0, 0},  // 7
};
static_assert(std::size(kGmapRmBorderTable) == kGmapRmRegionCount);
