/*
 * Holds the shake patterns used for quake effects, each a list of small offset pairs, and picks
 * one by preset number. Lists are handed out as bare pointers without a length, so the closing
 * kQuakeOffsetEnd is what marks where one stops and must stay last. There are three separate
 * numberings: the preset array and the two lookup functions agree on the first few patterns and
 * then part, so a number valid for one may give a different pattern in another. Both functions
 * answer an out-of-range number with the mildest general pattern instead of null.
 */
#include "data/quake_offset_tables.h"

#include <array>

// The fallback of both lookup functions. Unlike the diagonal tables after it, it moves almost
// wholly in the second value; only {1, 1} touches the first.
const QuakeOffset kQuakeTableQ0[] = {{0, -1}, {0, 0}, {0, 1},  {0, 0},         {0, -1},
                                     {0, 0},  {1, 1}, {0, -1}, kQuakeOffsetEnd};
// Counts are written as offsets plus one for the end marker, here 8 + 1. The array sizes itself
// from its rows, so a lost or extra offset stops the build.
static_assert(std::size(kQuakeTableQ0) == 8 + 1);

// Eight swings alternate between plus and minus, and the rests between them shrink from three to
// two, to one and then to none, so the shake speeds up. The next three tables keep this rhythm
// with strengths 2, 3 and 6.
const QuakeOffset kQuakeTableQ1[] = {{1, 1},   {0, 0}, {0, 0}, {0, 0},   {-1, -1},       {0, 0}, {0, 0},
                                     {1, 1},   {0, 0}, {0, 0}, {-1, -1}, {0, 0},         {1, 1}, {0, 0},
                                     {-1, -1}, {0, 0}, {1, 1}, {-1, -1}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ1) == 18 + 1);

const QuakeOffset kQuakeTableQ2[] = {{2, 2},   {0, 0}, {0, 0}, {0, 0},   {-2, -2},       {0, 0}, {0, 0},
                                     {2, 2},   {0, 0}, {0, 0}, {-2, -2}, {0, 0},         {2, 2}, {0, 0},
                                     {-2, -2}, {0, 0}, {2, 2}, {-2, -2}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ2) == 18 + 1);

const QuakeOffset kQuakeTableQ3[] = {{3, 3},   {0, 0}, {0, 0}, {0, 0},   {-3, -3},       {0, 0}, {0, 0},
                                     {3, 3},   {0, 0}, {0, 0}, {-3, -3}, {0, 0},         {3, 3}, {0, 0},
                                     {-3, -3}, {0, 0}, {3, 3}, {-3, -3}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ3) == 18 + 1);

const QuakeOffset kQuakeTableQ4[] = {{6, 6},   {0, 0}, {0, 0}, {0, 0},   {-6, -6},       {0, 0}, {0, 0},
                                     {6, 6},   {0, 0}, {0, 0}, {-6, -6}, {0, 0},         {6, 6}, {0, 0},
                                     {-6, -6}, {0, 0}, {6, 6}, {-6, -6}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ4) == 18 + 1);

// Starts with the same rhythm as the tables above at strength 9 for 14 entries, then weakens to 6
// and ends with a single swing each way at 3.
const QuakeOffset kQuakeTableQ5[] = {{9, 9},   {0, 0}, {0, 0},   {0, 0},   {-9, -9}, {0, 0},         {0, 0},
                                     {9, 9},   {0, 0}, {0, 0},   {-9, -9}, {0, 0},   {9, 9},         {0, 0},
                                     {-6, -6}, {0, 0}, {6, 6},   {0, 0},   {-6, -6}, {0, 0},         {6, 6},
                                     {0, 0},   {6, 6}, {-6, -6}, {3, 3},   {-3, -3}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ5) == 26 + 1);

// The first 24 entries equal the previous table's; the rest is a longer tail that fades through 3,
// 2 and 1 with a rest between swings. EfxQuakeTable reaches it as preset 6, but kQuakePresets
// leaves it out.
const QuakeOffset kQuakeTableQ6[] = {
    {9, 9},   {0, 0},   {0, 0}, {0, 0},   {-9, -9}, {0, 0},   {0, 0}, {9, 9},   {0, 0},
    {0, 0},   {-9, -9}, {0, 0}, {9, 9},   {0, 0},   {-6, -6}, {0, 0}, {6, 6},   {0, 0},
    {-6, -6}, {0, 0},   {6, 6}, {0, 0},   {6, 6},   {-6, -6}, {0, 0}, {3, 3},   {0, 0},
    {-3, -3}, {0, 0},   {2, 2}, {0, 0},   {-2, -2}, {0, 0},   {2, 2}, {0, 0},   {-2, -2},
    {0, 0},   {1, 1},   {0, 0}, {-1, -1}, {0, 0},   {1, 1},   {0, 0}, {-1, -1}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ6) == 44 + 1);

// One swing each way with a rest after each. Several short tables below share this form and differ
// only in strength or in which direction comes first.
const QuakeOffset kQuakeTableQ7[] = {{3, 3}, {0, 0}, {-3, -3}, {0, 0}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ7) == 4 + 1);

const QuakeOffset kQuakeTableQ8[] = {{8, 8}, {0, 0},   {-8, -8}, {0, 0},         {7, 7},
                                     {0, 0}, {-7, -7}, {0, 0},   kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ8) == 8 + 1);

const QuakeOffset kQuakeTableQ9[] = {{1, 1}, {0, 0}, {-1, -1}, {0, 0}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ9) == 4 + 1);

const QuakeOffset kQuakeTableQ10[] = {{2, 2}, {0, 0}, {-2, -2}, {0, 0}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ10) == 4 + 1);

const QuakeOffset kQuakeTableQ11[] = {{3, 3}, {0, 0}, {-3, -3}, {0, 0}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ11) == 4 + 1);

// Moves only in the second value. Each strength is a swing up and down with a rest after each,
// four entries, in the order 3, 5, 2, 4 twice and then 3, 2, 1. Eleven groups of four plus one
// extra rest make 45.
const QuakeOffset kQuakeTableQ12[] = {
    {0, 3}, {0, 0}, {0, -3}, {0, 0}, {0, 5}, {0, 0}, {0, -5}, {0, 0}, {0, 2}, {0, 0},         {0, -2}, {0, 0},
    {0, 4}, {0, 0}, {0, -4}, {0, 0}, {0, 3}, {0, 0}, {0, -3}, {0, 0}, {0, 5}, {0, 0},         {0, -5}, {0, 0},
    {0, 2}, {0, 0}, {0, -2}, {0, 0}, {0, 4}, {0, 0}, {0, -4}, {0, 0}, {0, 3}, {0, 0},         {0, -3}, {0, 0},
    {0, 2}, {0, 0}, {0, -2}, {0, 0}, {0, 1}, {0, 0}, {0, -1}, {0, 0}, {0, 0}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ12) == 45 + 1);

const QuakeOffset kQuakeTableQ13[] = {{-1, -1}, {0, 0}, {1, 1}, {0, 0}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ13) == 4 + 1);

// No rests: a wide swing, a small swing back and forth, then a wide one the other way, adding up
// to zero.
const QuakeOffset kQuakeTableQ14[] = {{2, 2}, {-1, -1}, {1, 1}, {-2, -2}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ14) == 4 + 1);

const QuakeOffset kQuakeTableQ15[] = {{2, 2}, {-1, -1}, {1, 1}, {-2, -2}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ15) == 4 + 1);

// Every offset is held for two entries and there are no rests, giving a slower, heavier vertical
// shake. Strengths 4, 3, 2 and 1 last 24 entries each, which makes 96.
const QuakeOffset kQuakeTableQ16[] = {
    {0, 4},  {0, 4},  {0, -4}, {0, -4}, {0, 4},  {0, 4},  {0, -4}, {0, -4}, {0, 4},         {0, 4},  {0, -4},
    {0, -4}, {0, 4},  {0, 4},  {0, -4}, {0, -4}, {0, 4},  {0, 4},  {0, -4}, {0, -4},        {0, 4},  {0, 4},
    {0, -4}, {0, -4}, {0, 3},  {0, 3},  {0, -3}, {0, -3}, {0, 3},  {0, 3},  {0, -3},        {0, -3}, {0, 3},
    {0, 3},  {0, -3}, {0, -3}, {0, 3},  {0, 3},  {0, -3}, {0, -3}, {0, 3},  {0, 3},         {0, -3}, {0, -3},
    {0, 3},  {0, 3},  {0, -3}, {0, -3}, {0, 2},  {0, 2},  {0, -2}, {0, -2}, {0, 2},         {0, 2},  {0, -2},
    {0, -2}, {0, 2},  {0, 2},  {0, -2}, {0, -2}, {0, 2},  {0, 2},  {0, -2}, {0, -2},        {0, 2},  {0, 2},
    {0, -2}, {0, -2}, {0, 2},  {0, 2},  {0, -2}, {0, -2}, {0, 1},  {0, 1},  {0, -1},        {0, -1}, {0, 1},
    {0, 1},  {0, -1}, {0, -1}, {0, 1},  {0, 1},  {0, -1}, {0, -1}, {0, 1},  {0, 1},         {0, -1}, {0, -1},
    {0, 1},  {0, 1},  {0, -1}, {0, -1}, {0, 1},  {0, 1},  {0, -1}, {0, -1}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableQ16) == 96 + 1);

// Begins with the same 16 entries as kQuakeTableQ4, then fades through 4, 2 and 1 where that table
// keeps strength 6 to its end. Used for hit preset 4.
const QuakeOffset kQuakeTableH4[] = {
    {6, 6},   {0, 0}, {0, 0},   {0, 0}, {-6, -6}, {0, 0}, {0, 0},   {6, 6},         {0, 0},   {0, 0},
    {-6, -6}, {0, 0}, {6, 6},   {0, 0}, {-6, -6}, {0, 0}, {-4, -4}, {0, 0},         {4, 4},   {0, 0},
    {-4, -4}, {0, 0}, {4, 4},   {0, 0}, {-4, -4}, {0, 0}, {2, 2},   {0, 0},         {-2, -2}, {0, 0},
    {2, 2},   {0, 0}, {-2, -2}, {0, 0}, {1, 1},   {0, 0}, {-1, -1}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableH4) == 37 + 1);

// The strongest pattern here. Its four swings at 10 are each followed by three rests, so it starts
// slowly; it then fades through 8, 6, 4 and 2 with shorter rests. Used for hit preset 5.
const QuakeOffset kQuakeTableH5[] = {
    {10, 10}, {0, 0}, {0, 0},     {0, 0},   {-10, -10}, {0, 0},   {0, 0},         {0, 0}, {10, 10}, {0, 0},
    {0, 0},   {0, 0}, {-10, -10}, {0, 0},   {0, 0},     {0, 0},   {8, 8},         {0, 0}, {0, 0},   {-8, -8},
    {0, 0},   {8, 8}, {0, 0},     {-8, -8}, {0, 0},     {8, 8},   {0, 0},         {0, 0}, {-8, -8}, {0, 0},
    {8, 8},   {0, 0}, {-8, -8},   {0, 0},   {-6, -6},   {0, 0},   {6, 6},         {0, 0}, {-6, -6}, {0, 0},
    {6, 6},   {0, 0}, {-6, -6},   {0, 0},   {-6, -6},   {0, 0},   {6, 6},         {0, 0}, {-6, -6}, {0, 0},
    {6, 6},   {0, 0}, {-6, -6},   {0, 0},   {4, 4},     {0, 0},   {-4, -4},       {0, 0}, {4, 4},   {0, 0},
    {-4, -4}, {0, 0}, {4, 4},     {0, 0},   {-4, -4},   {0, 0},   {4, 4},         {0, 0}, {-4, -4}, {0, 0},
    {2, 2},   {0, 0}, {-2, -2},   {2, 2},   {0, 0},     {-2, -2}, kQuakeOffsetEnd};
static_assert(std::size(kQuakeTableH5) == 76 + 1);

// Callers' numbers depend on this order. Index and table number match only up to 5: kQuakeTableQ6
// is not listed, so index 6 gives kQuakeTableQ7 and index 15 gives kQuakeTableQ16.
const QuakePreset kQuakePresets[kQuakePresetCount] = {
    {kQuakeTableQ0, 0},  {kQuakeTableQ1, 0},  {kQuakeTableQ2, 0},  {kQuakeTableQ3, 0},
    {kQuakeTableQ4, 0},  {kQuakeTableQ5, 0},  {kQuakeTableQ7, 0},  {kQuakeTableQ8, 0},
    {kQuakeTableQ9, 0},  {kQuakeTableQ10, 0}, {kQuakeTableQ11, 0}, {kQuakeTableQ12, 0},
    {kQuakeTableQ13, 0}, {kQuakeTableQ14, 0}, {kQuakeTableQ15, 0}, {kQuakeTableQ16, 0},
};
static_assert(std::size(kQuakePresets) == 16);

// Presets 1 to 6 give the table of the same number, so 6 means kQuakeTableQ6 here but
// kQuakeTableQ7 in kQuakePresets. The result points to static data, so the caller never frees it.
const QuakeOffset* EfxQuakeTable(int preset) {
  // Entry 0 keeps the index equal to the preset number; removing it would shift every pattern by
  // one.
  static const QuakeOffset* const kTables[] = {kQuakeTableQ0, kQuakeTableQ1, kQuakeTableQ2, kQuakeTableQ3,
                                               kQuakeTableQ4, kQuakeTableQ5, kQuakeTableQ6};
  // The range is tested before indexing, so zero, negative and larger numbers such as 7 fall back
  // to kQuakeTableQ0. Adding a table means raising the upper limit as well.
  return preset >= 1 && preset <= 6 ? kTables[preset] : kQuakeTableQ0;
}

// Shares presets 1 to 3 with EfxQuakeTable but uses the longer, fading hit patterns for 4 and 5.
// There is no preset 6 here: it gives kQuakeTableQ0.
const QuakeOffset* EfxHitQuakeTable(int preset) {
  static const QuakeOffset* const kTables[] = {kQuakeTableQ0, kQuakeTableQ1, kQuakeTableQ2,
                                               kQuakeTableQ3, kQuakeTableH4, kQuakeTableH5};
  // The limit 5 is the last index of this function's own six-entry table, one lower than in
  // EfxQuakeTable, so the two checks can't be exchanged.
  return preset >= 1 && preset <= 5 ? kTables[preset] : kQuakeTableQ0;
}
