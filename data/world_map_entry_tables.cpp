/*
 * Builds each sparkle from one quarter picture, drawn four times with mirroring so that the pieces
 * meet at the centre. Every table entry joins a one-sprite list with a tile offset and a corner
 * position.
 */
#include "data/world_map_entry_tables.h"

#include <array>

namespace {

constexpr uint16_t kSparkleSemiTransparent = 0x400;

// {count, first, second, third attribute}: size in bits 14-15 of the second,
// horizontal mirror 0x1000, vertical 0x2000.
constexpr uint16_t kQuarter8[] = {1, kSparkleSemiTransparent, 0x0000, 0};
// The second attribute adds size and mirroring: 0x5000 further down is 0x4000 for 16 pixels plus
// 0x1000 for the horizontal mirror.
constexpr uint16_t kQuarter8H[] = {1, kSparkleSemiTransparent, 0x1000, 0};
constexpr uint16_t kQuarter8V[] = {1, kSparkleSemiTransparent, 0x2000, 0};
constexpr uint16_t kQuarter8HV[] = {1, kSparkleSemiTransparent, 0x3000, 0};
constexpr uint16_t kQuarter16[] = {1, kSparkleSemiTransparent, 0x4000, 0};
constexpr uint16_t kQuarter16H[] = {1, kSparkleSemiTransparent, 0x5000, 0};
constexpr uint16_t kQuarter16V[] = {1, kSparkleSemiTransparent, 0x6000, 0};
constexpr uint16_t kQuarter16HV[] = {1, kSparkleSemiTransparent, 0x7000, 0};
constexpr uint16_t kQuarter32[] = {1, kSparkleSemiTransparent, 0x8000, 0};
constexpr uint16_t kQuarter32H[] = {1, kSparkleSemiTransparent, 0x9000, 0};
constexpr uint16_t kQuarter32V[] = {1, kSparkleSemiTransparent, 0xA000, 0};
constexpr uint16_t kQuarter32HV[] = {1, kSparkleSemiTransparent, 0xB000, 0};

}  // namespace

// The unmirrored piece is the top left one. Its offset is minus the quarter's size, while pieces
// right of or below the centre start at 0, so 8-pixel quarters span -8 to 7.
const GmapSparklePart kGmapSparklePartTable[kGmapSparkleSizeCount][kGmapSparkleQuarterCount] = {
    {{kQuarter8, 68, -8, -8}, {kQuarter8H, 68, 0, -8}, {kQuarter8V, 68, -8, 0}, {kQuarter8HV, 68, 0, 0}},
    {{kQuarter16, 4, -16, -16}, {kQuarter16H, 4, 0, -16}, {kQuarter16V, 4, -16, 0}, {kQuarter16HV, 4, 0, 0}},
    {{kQuarter32, 0, -32, -32}, {kQuarter32H, 0, 0, -32}, {kQuarter32V, 0, -32, 0}, {kQuarter32HV, 0, 0, 0}},
};
static_assert(std::size(kGmapSparklePartTable) == kGmapSparkleSizeCount);
static_assert(std::size(kGmapSparklePartTable[0]) == kGmapSparkleQuarterCount);
