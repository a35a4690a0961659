/*
 * Finds battle sounds in two stages: a terrain number gives a sound family, and the family picks a
 * row in one of eight id tables. Those tables are worked out at compile time from a base id and
 * one of three fill patterns, with a single row put in by hand. The animation command list at the
 * end says, for each code, whether its sound is a fixed id, a left and right pair, or an entry of
 * one of those tables.
 */
#include "data/battle_sound_tables.h"

#include <array>

// Terrain 6 first.
const uint8_t kTerrainSoundKindTable[] = {
    6, 6, 6, 6, 0, 6, 1, 1, 4, 4, 2, 0, 3, 5, 5, 2, 2, 6, 6, 0, 0, 0, 0, 6, 6, 6, 6, 6, 0,
    0, 6, 0, 3, 0, 0, 0, 3, 0, 0, 6, 0, 0, 6, 6, 6, 0, 0, 0, 2, 6, 0, 0, 3, 3, 2, 3, 6,
};
// The index is the terrain number minus 6: terrain 12 reads entry 6 and gets family 1. Terrains
// below 6 or above 62 have no entry, so the range must be checked before the lookup.
static_assert(std::size(kTerrainSoundKindTable) == kTerrainSoundKindCount);

namespace {

// Rows of ten consecutive ids: A.
constexpr void FillConsecutive(TerrainSoundRow* rows, int base) {
  // Families start ten ids apart but use eight of them: with base 330, family 2 holds 350 to 357,
  // and 358 and 359 are in no row.
  for (int k = 0; k < kTerrainSoundFamilies; ++k)
    for (int i = 0; i < kTerrainSoundEntries; ++i) rows[k][i] = static_cast<uint16_t>(base + 10 * k + i);
}

// B, C, D: a pair per size group, ten apart, the last group repeating the
// third; families 30 apart.
constexpr void FillSizeGroups(TerrainSoundRow* rows, int base) {
  // Indexed by size group, which is entry / 2. The repeated 20 gives entries 6 and 7 the same ids
  // as 4 and 5.
  constexpr int kGroupStep[kTerrainSoundEntries / 2] = {0, 10, 20, 20};
  // Entry % 2 is the side. With base 400, family 2 and entry 5 the id is 400 + 60 + 20 + 1 = 481,
  // and entry 7 gives 481 too.
  for (int k = 0; k < kTerrainSoundFamilies; ++k)
    for (int i = 0; i < kTerrainSoundEntries; ++i)
      rows[k][i] = static_cast<uint16_t>(base + 30 * k + kGroupStep[i / 2] + i % 2);
}

// E to H: one pair, left and right, whatever the size.
constexpr void FillPairs(TerrainSoundRow* rows, int base) {
  // The size offset is even, so i % 2 drops it and keeps the side. With base 824, family 3
  // alternates 854 and 855 through its eight entries.
  for (int k = 0; k < kTerrainSoundFamilies; ++k)
    for (int i = 0; i < kTerrainSoundEntries; ++i) rows[k][i] = static_cast<uint16_t>(base + 10 * k + i % 2);
}

// Fills all seven rows of each of the eight tables. The bases are chosen so that the tables
// interleave without sharing an id: in B, C and D the last digits are 0-1, 2-3 and 4-5, and in G,
// H, E and F they are 0-1, 2-3, 4-5 and 6-7.
constexpr TerrainSoundTableSet BuildTerrainSoundTables() {
  // The braces zero the set, since before C++20 a constexpr function may not hold an uninitialised
  // variable.
  TerrainSoundTableSet set{};
  // Ends at 330 + 60 + 7 = 397, just below the first id of table B.
  FillConsecutive(set.rows[kSoundTableA], 330);
  FillSizeGroups(set.rows[kSoundTableB], 400);
  FillSizeGroups(set.rows[kSoundTableC], 402);
  // Kept: family 1 of table C has its first pair the other way round, as
  // the game's data has it.
  constexpr uint16_t kTableCRow1[kTerrainSoundEntries] = {433, 432, 442, 443, 452, 453, 452, 453};
  // Must come after the fill of table C, which would otherwise write 432, 433 back over the
  // swapped pair. The other six entries equal what the fill gives.
  for (int i = 0; i < kTerrainSoundEntries; ++i) set.rows[kSoundTableC][1][i] = kTableCRow1[i];
  FillSizeGroups(set.rows[kSoundTableD], 404);
  FillPairs(set.rows[kSoundTableE], 824);
  FillPairs(set.rows[kSoundTableF], 826);
  FillPairs(set.rows[kSoundTableG], 820);
  FillPairs(set.rows[kSoundTableH], 822);
  return set;
}

}  // namespace

// Being constexpr, the set is built by the compiler and can be read by the check below. The extern
// declaration in the header lets other sources link to it although it is const.
constexpr TerrainSoundTableSet kTerrainSoundTables = BuildTerrainSoundTables();
// The very last entry tests the whole pattern: 822 + 10 x 6 + 1 = 883.
static_assert(kTerrainSoundTables.rows[kSoundTableH][kTerrainSoundFamilies - 1][kTerrainSoundEntries - 1] ==
              883);

// The index is the code minus 25, so silent codes need their rows too: taking one out would shift
// the sounds of all later codes. The second field changes meaning with the kind: a sound id, a
// table or an offset into a row. Code 110 has offset 2, so side 1 in family 0 reads entry 3 of
// table A, which is 333.
const AnimSoundCommand kAnimSoundCommands[] = {
    {kAnimSoundFixed, 209, 0},               // 25
    {kAnimSoundNone, 0, 0},                  // 26
    {kAnimSoundTerrain, kSoundTableA, 0},    // 27
    {kAnimSoundTerrain, kSoundTableB, 0},    // 28
    {kAnimSoundTerrain, kSoundTableC, 0},    // 29
    {kAnimSoundTerrain, kSoundTableD, 0},    // 30
    {kAnimSoundHit, 210, 0},                 // 31
    {kAnimSoundHit, 211, 0},                 // 32
    {kAnimSoundHit, 212, 0},                 // 33
    {kAnimSoundFixed, 201, 0},               // 34
    {kAnimSoundFixed, 200, 0},               // 35
    {kAnimSoundFixed, 202, 0},               // 36
    {kAnimSoundBySide, 610, 611},            // 37
    {kAnimSoundNone, 0, 0},                  // 38
    {kAnimSoundNone, 0, 0},                  // 39
    {kAnimSoundFixed, 246, 0},               // 40
    {kAnimSoundFixed, 321, 0},               // 41
    {kAnimSoundFixed, 322, 0},               // 42
    {kAnimSoundBySide, 614, 615},            // 43
    {kAnimSoundNone, 0, 0},                  // 44
    {kAnimSoundNone, 0, 0},                  // 45
    {kAnimSoundNone, 0, 0},                  // 46
    {kAnimSoundFixed, 760, 0},               // 47
    {kAnimSoundNone, 0, 0},                  // 48
    {kAnimSoundNone, 0, 0},                  // 49
    {kAnimSoundNone, 0, 0},                  // 50
    {kAnimSoundFixed, 231, 0},               // 51
    {kAnimSoundHeavyStep, kSoundTableA, 0},  // 52
    {kAnimSoundBySide, 612, 613},            // 53
    {kAnimSoundFixed, 206, 0},               // 54
    {kAnimSoundFixed, 207, 0},               // 55
    {kAnimSoundFixed, 203, 0},               // 56
    {kAnimSoundNone, 0, 0},                  // 57
    {kAnimSoundFixed, 723, 0},               // 58
    {kAnimSoundNone, 0, 0},                  // 59
    {kAnimSoundBySideHalf, 610, 611},        // 60
    {kAnimSoundNone, 0, 0},                  // 61
    {kAnimSoundFixed, 241, 0},               // 62
    {kAnimSoundFixed, 310, 0},               // 63
    {kAnimSoundFixed, 279, 0},               // 64
    {kAnimSoundFixed, 235, 0},               // 65
    {kAnimSoundFixed, 234, 0},               // 66
    {kAnimSoundFixed, 719, 0},               // 67
    {kAnimSoundFixed, 720, 0},               // 68
    {kAnimSoundFixed, 721, 0},               // 69
    {kAnimSoundFixed, 722, 0},               // 70
    {kAnimSoundNone, 0, 0},                  // 71
    {kAnimSoundFixed, 237, 0},               // 72
    {kAnimSoundFixed, 309, 0},               // 73
    {kAnimSoundFixed, 308, 0},               // 74
    {kAnimSoundFixed, 733, 0},               // 75
    {kAnimSoundFixed, 734, 0},               // 76
    {kAnimSoundFixed, 735, 0},               // 77
    {kAnimSoundNone, 0, 0},                  // 78
    {kAnimSoundFixed, 759, 0},               // 79
    {kAnimSoundNone, 0, 0},                  // 80
    {kAnimSoundNone, 0, 0},                  // 81
    {kAnimSoundNone, 0, 0},                  // 82
    {kAnimSoundNone, 0, 0},                  // 83
    {kAnimSoundNone, 0, 0},                  // 84
    {kAnimSoundNone, 0, 0},                  // 85
    {kAnimSoundFixed, 805, 0},               // 86
    {kAnimSoundFixed, 806, 0},               // 87
    {kAnimSoundFixed, 807, 0},               // 88
    {kAnimSoundTerrain, kSoundTableE, 0},    // 89
    {kAnimSoundFixed, 810, 0},               // 90
    {kAnimSoundFixed, 811, 0},               // 91
    {kAnimSoundFixed, 812, 0},               // 92
    {kAnimSoundTerrain, kSoundTableF, 0},    // 93
    {kAnimSoundFixed, 814, 0},               // 94
    {kAnimSoundFixed, 818, 0},               // 95
    {kAnimSoundFixed, 951, 0},               // 96
    {kAnimSoundFixed, 815, 0},               // 97
    {kAnimSoundFixed, 816, 0},               // 98
    {kAnimSoundFixed, 817, 0},               // 99
    {kAnimSoundFixed, 800, 0},               // 100
    {kAnimSoundFixed, 801, 0},               // 101
    {kAnimSoundTerrain, kSoundTableG, 0},    // 102
    {kAnimSoundTerrain, kSoundTableH, 0},    // 103
    {kAnimSoundFixed, 960, 0},               // 104
    {kAnimSoundNone, 0, 0},                  // 105
    {kAnimSoundFixed, 962, 0},               // 106
    {kAnimSoundFixed, 963, 0},               // 107
    {kAnimSoundFixed, 964, 0},               // 108
    {kAnimSoundTableAEntry, 0, 0},           // 109
    {kAnimSoundTableAEntry, 2, 0},           // 110
    {kAnimSoundTableAEntry, 4, 0},           // 111
    {kAnimSoundTableAEntry, 6, 0},           // 112
    {kAnimSoundNone, 0, 0},                  // 113
    {kAnimSoundNone, 0, 0},                  // 114
    {kAnimSoundFixed, 802, 0},               // 115
    {kAnimSoundFixed, 893, 0},               // 116
    {kAnimSoundFixed, 809, 0},               // 117
    {kAnimSoundFixed, 890, 0},               // 118
    {kAnimSoundFixed, 891, 0},               // 119
    {kAnimSoundFixed, 740, 0},               // 120
    {kAnimSoundFixed, 892, 0},               // 121
    {kAnimSoundFixed, 895, 0},               // 122
    {kAnimSoundFixed, 222, 0},               // 123
};
// Codes 25 to 123 make 99 rows.
static_assert(std::size(kAnimSoundCommands) == kAnimSoundCodeCount);
