/*
 * Holds two constant tables: opening messages by step and trainee, and a small sprite font reached
 * by letter. The font has two levels, as each glyph record points to a sprite list private to this
 * file, and several lists share tiles. A reader goes from letter to record to list, takes the
 * count, then that many objects. The header's extern declarations give the const tables external
 * linkage, so it has to be included here.
 */
#include "data/class_change_tables.h"

#include <array>

// Rows are steps and columns trainees, so an entry sits at step * 3 + k: step 2 for trainee 1 is
// index 7, message 3124. Trainee 0 has four messages, 3118 to 3121, and the -1 fills the fifth
// place so that the other columns keep their index. The type must stay signed to hold it.
const int16_t ClassChangeMessageTable[kClassChangeTrainees * kClassChangeMessageSteps] = {
    3118, 3122, 3127,  // step 0
    3119, 3123, 3128,  // step 1
    3120, 3124, 3129,  // step 2
    3121, 3125, 3130,  // step 3
    -1,   3126, 3131,  // step 4: only two of the trainees
};
static_assert(std::size(ClassChangeMessageTable) == 15);

namespace {

// Tile numbers count from the font's first tile.
constexpr uint16_t kGlyphUpperA[] = {2, 0x4000, 0x8000, 0x0c00, 0x4010, 0x4000, 0x0c40};
// Four objects make a 24 x 24 letter: 8 x 16 at the top left, 8 x 8 below it, 16 x 16 at x 8 and
// 16 x 8 below that. The words hold y and shape, x and size, then tile and priority: 0x0c45 is
// tile 0x45 at priority 3. The lower pieces start 0x40 tiles on, two rows of 32, as the upper ones
// are 16 pixels tall. Tiles 0x04 and 0x44 are also used by D, E, F, H, I, L, N, P, R and T.
constexpr uint16_t kGlyphUpperB[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c05, 0x4010, 0x0008, 0x0c45};
constexpr uint16_t kGlyphUpperC[] = {4,      0x8000, 0x0000, 0x0c07, 0x0010, 0x0000, 0x0c47,
                                     0x0000, 0x4008, 0x0c08, 0x4010, 0x0008, 0x0c48};
constexpr uint16_t kGlyphUpperD[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c0a, 0x4010, 0x0008, 0x0c4a};
constexpr uint16_t kGlyphUpperE[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c0c, 0x4010, 0x0008, 0x0c4c};
constexpr uint16_t kGlyphUpperF[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c0e, 0x4010, 0x0008, 0x0c4e};
constexpr uint16_t kGlyphUpperG[] = {4,      0x8000, 0x0000, 0x0c10, 0x0010, 0x0000, 0x0c50,
                                     0x0000, 0x4008, 0x0c11, 0x4010, 0x0008, 0x0c51};
constexpr uint16_t kGlyphUpperH[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c13, 0x4010, 0x0008, 0x0c53};
constexpr uint16_t kGlyphUpperI[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x8000, 0x0008, 0x0c15, 0x0010, 0x0008, 0x0c55};
constexpr uint16_t kGlyphUpperJ[] = {2, 0x4000, 0x8000, 0x0c74, 0x4010, 0x4000, 0x0cb4};
constexpr uint16_t kGlyphUpperK[] = {4,      0x8000, 0x0000, 0x0c71, 0x0010, 0x0000, 0x0cb1,
                                     0x0000, 0x4008, 0x0c72, 0x4010, 0x0008, 0x0cb2};
constexpr uint16_t kGlyphUpperL[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c16, 0x4010, 0x0008, 0x0c56};
constexpr uint16_t kGlyphUpperM[] = {4,      0x8000, 0x0000, 0x0c18, 0x0010, 0x0000, 0x0c58,
                                     0x0000, 0x4008, 0x0c19, 0x4010, 0x0008, 0x0c59};
constexpr uint16_t kGlyphUpperN[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c1b, 0x4010, 0x0008, 0x0c5b};
constexpr uint16_t kGlyphUpperP[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c1d, 0x4010, 0x0008, 0x0c5d};
constexpr uint16_t kGlyphUpperR[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c60, 0x4010, 0x0008, 0x0ca0};
// The left piece starts at y 8, so its tile 0x82 is one row of 32 below 0x62; that keeps it level
// with the 16 x 16 piece from 0x63. The corner above has no object.
constexpr uint16_t kGlyphUpperS[] = {3,      0x8008, 0x0000, 0x0c82, 0x0000,
                                     0x4008, 0x0c63, 0x4010, 0x0008, 0x0ca3};
constexpr uint16_t kGlyphUpperT[] = {4,      0x8000, 0x0000, 0x0c04, 0x0010, 0x0000, 0x0c44,
                                     0x0000, 0x4008, 0x0c65, 0x4010, 0x0008, 0x0ca5};
constexpr uint16_t kGlyphUpperV[] = {3,      0x8000, 0x0000, 0x0c67, 0x0000,
                                     0x4008, 0x0c68, 0x4010, 0x0008, 0x0ca8};
// The left tile 0x67 is V's too. The fourth object, at x 24, widens the letter to 32 pixels.
constexpr uint16_t kGlyphUpperW[] = {4,      0x8000, 0x0000, 0x0c67, 0x0000, 0x4008, 0x0c6a,
                                     0x4010, 0x0008, 0x0caa, 0x8000, 0x0018, 0x0c6c};
constexpr uint16_t kGlyphUpperZ[] = {3,      0x0000, 0x0000, 0x0c6d, 0x0000,
                                     0x4008, 0x0c6e, 0x4010, 0x0008, 0x0cae};
// The small letters made of one object sit at y 8 and fill rows 8 to 23, so they end on the same
// row as the capitals.
constexpr uint16_t kGlyphLowera[] = {1, 0x0008, 0x4000, 0x0c78};
constexpr uint16_t kGlyphLowerb[] = {2, 0x0000, 0x4000, 0x0cc2, 0x4010, 0x0000, 0x0d02};
constexpr uint16_t kGlyphLowerc[] = {1, 0x8008, 0x0000, 0x0c7a};
constexpr uint16_t kGlyphLowerd[] = {2, 0x0000, 0x4000, 0x0cc4, 0x4010, 0x0000, 0x0d04};
constexpr uint16_t kGlyphLowere[] = {1, 0x0008, 0x4000, 0x0c7b};
constexpr uint16_t kGlyphLowerf[] = {2, 0x8000, 0x0000, 0x0cc6, 0x0010, 0x0000, 0x0d06};
// g, p, q and y start at y 8 and add a 16 x 8 piece at y 24, reaching down to row 31.
constexpr uint16_t kGlyphLowerg[] = {2, 0x0008, 0x4000, 0x0cc8, 0x4018, 0x0000, 0x0d08};
constexpr uint16_t kGlyphLowerh[] = {2, 0x0000, 0x4000, 0x0cca, 0x4010, 0x0000, 0x0d0a};
constexpr uint16_t kGlyphLoweri[] = {2, 0x8000, 0x0000, 0x0ccc, 0x0010, 0x0000, 0x0d0c};
// Two 8 x 16 pieces, covering rows 0 to 31.
constexpr uint16_t kGlyphLowerj[] = {2, 0x8000, 0x0000, 0x0c7f, 0x8010, 0x0000, 0x0cbf};
constexpr uint16_t kGlyphLowerk[] = {2, 0x0000, 0x4000, 0x0ccd, 0x4010, 0x0000, 0x0d0d};
constexpr uint16_t kGlyphLowerl[] = {2, 0x8000, 0x0000, 0x0ccf, 0x0010, 0x0000, 0x0d0f};
constexpr uint16_t kGlyphLowerm[] = {1, 0x0008, 0x4000, 0x0c7d};
constexpr uint16_t kGlyphLowern[] = {1, 0x0008, 0x4000, 0x0cb8};
constexpr uint16_t kGlyphLowero[] = {1, 0x0008, 0x4000, 0x0cba};
constexpr uint16_t kGlyphLowerp[] = {2, 0x0008, 0x4000, 0x0cd0, 0x4018, 0x0000, 0x0d10};
constexpr uint16_t kGlyphLowerq[] = {2, 0x0008, 0x4000, 0x0cd2, 0x4018, 0x0000, 0x0d12};
constexpr uint16_t kGlyphLowerr[] = {2, 0x8000, 0x0000, 0x0cd4, 0x0010, 0x0000, 0x0d14};
constexpr uint16_t kGlyphLowers[] = {1, 0x8008, 0x0000, 0x0cbc};
constexpr uint16_t kGlyphLowert[] = {2, 0x8000, 0x0000, 0x0cd5, 0x0010, 0x0000, 0x0d15};
constexpr uint16_t kGlyphLoweru[] = {1, 0x0008, 0x4000, 0x0cbd};
constexpr uint16_t kGlyphLowerv[] = {1, 0x0008, 0x4000, 0x0cf8};
constexpr uint16_t kGlyphLowerw[] = {1, 0x0008, 0x4000, 0x0cfa};
constexpr uint16_t kGlyphLowerx[] = {1, 0x0008, 0x4000, 0x0cfc};
constexpr uint16_t kGlyphLowery[] = {2, 0x0008, 0x4000, 0x0cd6, 0x4018, 0x0000, 0x0d16};
constexpr uint16_t kGlyphLowerz[] = {1, 0x0008, 0x4000, 0x0cfe};
constexpr uint16_t kGlyphDot[] = {1, 0x8008, 0x0000, 0x0c3f};

}  // namespace

// Indexed capitals first: 'a' is 26, 'g' is 32 and the dot 52. O, Q, U, X and Y have empty records
// so that later letters keep their index; their null list must be tested for before a count is
// read. The edges are set by hand, not taken from the sprites: B's right edge is 17 though its
// objects cover 24 pixels.
const ClassNameGlyph ClassNameGlyphs[kClassNameGlyphCount] = {
    {kGlyphUpperA, 0, 25, 0},  // A
    {kGlyphUpperB, 0, 17, 0},  // B
    {kGlyphUpperC, 0, 18, 0},  // C
    {kGlyphUpperD, 0, 20, 0},  // D
    {kGlyphUpperE, 0, 16, 0},  // E
    {kGlyphUpperF, 0, 16, 0},  // F
    {kGlyphUpperG, 0, 18, 0},  // G
    {kGlyphUpperH, 0, 20, 0},  // H
    {kGlyphUpperI, 0, 15, 0},  // I
    {kGlyphUpperJ, 0, 22, 0},  // J
    {kGlyphUpperK, 0, 21, 0},  // K
    {kGlyphUpperL, 0, 17, 0},  // L
    {kGlyphUpperM, 0, 22, 0},  // M
    {kGlyphUpperN, 0, 20, 0},  // N
    {nullptr, 0, 0, 0},        // O
    {kGlyphUpperP, 0, 16, 0},  // P
    {nullptr, 0, 0, 0},        // Q
    {kGlyphUpperR, 0, 21, 0},  // R
    {kGlyphUpperS, 0, 23, 0},  // S
    {kGlyphUpperT, 0, 17, 0},  // T
    {nullptr, 0, 0, 0},        // U
    {kGlyphUpperV, 0, 19, 0},  // V
    {kGlyphUpperW, 0, 24, 0},  // W
    {nullptr, 0, 0, 0},        // X
    {nullptr, 0, 0, 0},        // Y
    {kGlyphUpperZ, 0, 23, 0},  // Z
    {kGlyphLowera, 0, 8, 0},   // a
    {kGlyphLowerb, 0, 9, 0},   // b
    {kGlyphLowerc, 0, 6, 0},   // c
    {kGlyphLowerd, 0, 8, 0},   // d
    {kGlyphLowere, 0, 8, 0},   // e
    {kGlyphLowerf, 0, 7, 0},   // f
    {kGlyphLowerg, 1, 11, 0},  // g
    {kGlyphLowerh, 1, 9, 0},   // h
    {kGlyphLoweri, 0, 6, 0},   // i
    {kGlyphLowerj, 1, 7, 0},   // j
    {kGlyphLowerk, 1, 9, 0},   // k
    {kGlyphLowerl, 1, 6, 0},   // l
    {kGlyphLowerm, 0, 13, 0},  // m
    {kGlyphLowern, 0, 9, 0},   // n
    {kGlyphLowero, 0, 7, 0},   // o
    {kGlyphLowerp, 0, 8, 0},   // p
    {kGlyphLowerq, 0, 10, 0},  // q
    {kGlyphLowerr, 0, 7, 0},   // r
    {kGlyphLowers, 0, 7, 0},   // s
    {kGlyphLowert, 0, 6, 0},   // t
    {kGlyphLoweru, 1, 9, 0},   // u
    {kGlyphLowerv, 1, 8, 0},   // v
    {kGlyphLowerw, 1, 12, 0},  // w
    {kGlyphLowerx, 1, 9, 0},   // x
    {kGlyphLowery, 1, 10, 0},  // y
    {kGlyphLowerz, 1, 8, 0},   // z
    {kGlyphDot, 0, 5, 0},      // .
};
static_assert(std::size(ClassNameGlyphs) == 53);
