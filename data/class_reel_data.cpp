/*
 * Supplies the class reel with constant data: command scripts, one record per class, a null-ended
 * list of those records, a starting index for each progress tier, and a few sprite layouts. A tier
 * picks an index into the list, the list leads to a record, and the record points straight at its
 * script. The scripts are private to this file, reached through the records or the table by
 * letter. The order of the records carries meaning, because the tier starts are plain indices into
 * it.
 */
#include "data/class_reel_data.h"

#include <array>

namespace {

// Two rounds of the same action: wait, start, wait until it is done, hold 40 frames, release. The
// fixed waits come to 30 + 40 + 80 + 40 = 190 frames, and the time spent in the two wait-done
// commands is added to that. Only the wait command has a use for its argument; the others carry 0.
// A script has no stored length, so the end command must stay last.
constexpr ClassReelDemoCommand kClassDemoA[] = {
    {kClassDemoWait, 30},   {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},   {kClassDemoWait, 40},
    {kClassDemoRelease, 0}, {kClassDemoWait, 80},      {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 40},   {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoA) == 11);

// Script A with longer pauses, 40 frames before the first round and 100 between the two. Only
// entry 29 uses it.
constexpr ClassReelDemoCommand kClassDemoB[] = {
    {kClassDemoWait, 40},   {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},   {kClassDemoWait, 40},
    {kClassDemoRelease, 0}, {kClassDemoWait, 100},     {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 40},   {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoB) == 11);

// A single round, held for 90 frames before the release.
constexpr ClassReelDemoCommand kClassDemoC[] = {
    {kClassDemoWait, 40}, {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 90}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoC) == 6);

// A single round like C, but started in mode 2. Entry 18 alone uses it.
constexpr ClassReelDemoCommand kClassDemoD[] = {
    {kClassDemoWait, 60}, {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 70}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoD) == 6);

constexpr ClassReelDemoCommand kClassDemoE[] = {
    {kClassDemoWait, 60}, {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 40}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoE) == 6);

// Two rounds in mode 2, with 72 frames between the release and the second start. Its users,
// entries 38 and 51, both have effect kind 1.
constexpr ClassReelDemoCommand kClassDemoF[] = {
    {kClassDemoWait, 40},   {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},   {kClassDemoWait, 40},
    {kClassDemoRelease, 0}, {kClassDemoWait, 72},      {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 40},   {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoF) == 11);

constexpr ClassReelDemoCommand kClassDemoG[] = {
    {kClassDemoWait, 40}, {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 40}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoG) == 6);

constexpr ClassReelDemoCommand kClassDemoH[] = {
    {kClassDemoWait, 80}, {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 90}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoH) == 6);

constexpr ClassReelDemoCommand kClassDemoJ[] = {
    {kClassDemoWait, 80},  {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 100}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoJ) == 6);

// The longest lead-in of the scripts, 120 frames before the start, then a hold of only 40.
constexpr ClassReelDemoCommand kClassDemoK[] = {
    {kClassDemoWait, 120}, {kClassDemoStartMode0, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 40},  {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoK) == 6);

// Used by entries 3, 23 and 46, the three with effect kind 5; the hold after the action is 170
// frames.
constexpr ClassReelDemoCommand kClassDemoL[] = {
    {kClassDemoWait, 40},  {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 170}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoL) == 6);

constexpr ClassReelDemoCommand kClassDemoM[] = {
    {kClassDemoWait, 60}, {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 96}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoM) == 6);

// The longest hold, 200 frames. The argument is one byte, so a single wait can't go past 255, and
// a larger number in these braces won't compile.
constexpr ClassReelDemoCommand kClassDemoN[] = {
    {kClassDemoWait, 40},  {kClassDemoStartMode2, 0}, {kClassDemoWaitDone, 0},
    {kClassDemoWait, 200}, {kClassDemoRelease, 0},    {kClassDemoEnd, 0},
};
static_assert(std::size(kClassDemoN) == 6);

// Classes H and I perform alike.
constexpr const ClassReelDemoCommand* kClassDemoI = kClassDemoH;

}  // namespace

const ClassReelDemoCommand* const ClassReelDemoScripts[] = {
    kClassDemoA, kClassDemoB, kClassDemoC, kClassDemoD, kClassDemoE, kClassDemoF, kClassDemoG,
    kClassDemoH, kClassDemoI, kClassDemoJ, kClassDemoK, kClassDemoL, kClassDemoM, kClassDemoN,
};
static_assert(std::size(ClassReelDemoScripts) == kClassReelDemoScriptCount);

// {descriptionMsg, charPalette, classId, animPalette, battleAnim, efxKind,
//  efxBgX, efxBgY, efxObjX, efxObjY, platformLeft, platformRight, demoScript}
const ClassReelEntry ClassReelEntries[] = {
    {0x6DA, 0xFF, 0x04, 0, 0x07, 0, 0, 0, 0, 0, 20, 20, kClassDemoC},  // 0
    {0x706, 0xFF, 0x4F, 1, 0x9C, 2, 0, 0, 0, 0, 20, 20, kClassDemoH},  // 1
    {0x6FD, 0xFF, 0x47, 0, 0x95, 0, 0, 0, 0, 0, 0, 0, kClassDemoA},    // 2
    {0x6FA, 0x4F, 0x31, 1, 0x7A, 5, 0, 0, 0, 0, 21, 21, kClassDemoL},  // 3
    {0x6EF, 0xFF, 0x3C, 0, 0xC4, 6, 0, 0, 0, 0, 16, 16, kClassDemoK},  // 4
    {0x6D9, 0xFF, 0x03, 0, 0x04, 0, 0, 0, 0, 0, 20, 20, kClassDemoC},  // 5
    {0x70C, 0xFF, 0x59, 1, 0xAC, 0, 0, 0, 0, 0, 4, 4, kClassDemoC},    // 6
    {0x710, 0xFF, 0x5D, 1, 0xB2, 0, 0, 0, 0, 0, 1, 1, kClassDemoA},    // 7
    {0x716, 0xFF, 0x64, 1, 0xBE, 0, 0, 0, 0, 0, 22, 22, kClassDemoC},  // 8
    {0x70F, 0xFF, 0x5C, 1, 0xB1, 0, 0, 0, 0, 0, 19, 19, kClassDemoA},  // 9
    {0x714, 0xFF, 0x61, 1, 0xBB, 8, 0, 0, 0, 0, 1, 1, kClassDemoN},    // 10
    {0x713, 0xFF, 0x60, 1, 0xBA, 7, 0, 0, 0, 0, 6, 6, kClassDemoM},    // 11
    {0x6EA, 0x68, 0x23, 0, 0x61, 0, 0, 0, 0, 0, 22, 22, kClassDemoC},  // 12
    {0x6EE, 0x0D, 0x2B, 0, 0x81, 4, 0, 0, 0, 0, 20, 20, kClassDemoH},  // 13
    {0x6E9, 0x17, 0x21, 0, 0x5C, 0, 0, 0, 0, 0, 22, 22, kClassDemoC},  // 14
    {0x6E1, 0x6B, 0x11, 0, 0x0D, 0, 0, 0, 0, 0, 23, 23, kClassDemoA},  // 15
    {0x6FF, 0x1C, 0x49, 0, 0x67, 0, 0, 0, 0, 0, 13, 13, kClassDemoC},  // 16
    {0x702, 0xFF, 0x4C, 0, 0x86, 4, 0, 0, 0, 0, 17, 0, kClassDemoH},   // 17
    {0x6E7, 0xFF, 0x1D, 1, 0x2E, 0, 0, 0, 0, 0, 19, 19, kClassDemoD},  // 18
    {0x6E4, 0xFF, 0x17, 1, 0x8A, 0, 0, 0, 0, 0, 29, 29, kClassDemoE},  // 19
    {0x6ED, 0x35, 0x2A, 0, 0x70, 2, 0, 0, 0, 0, 17, 0, kClassDemoH},   // 20
    {0x6DE, 0xFF, 0x0B, 1, 0x44, 0, 0, 0, 0, 0, 2, 2, kClassDemoC},    // 21
    {0x6E3, 0xFF, 0x15, 0, 0x14, 0, 0, 0, 0, 0, 9, 9, kClassDemoC},    // 22
    {0x6F9, 0xFF, 0x2F, 1, 0x76, 5, 0, 0, 0, 0, 21, 21, kClassDemoL},  // 23
    {0x711, 0xFF, 0x5E, 1, 0xB5, 0, 0, 0, 0, 0, 1, 1, kClassDemoA},    // 24
    {0x70D, 0xFF, 0x5A, 1, 0xAD, 0, 0, 0, 0, 0, 4, 4, kClassDemoA},    // 25
    {0x70E, 0xFF, 0x5B, 1, 0xB0, 0, 0, 0, 0, 0, 19, 19, kClassDemoA},  // 26
    {0x70A, 0xFF, 0x56, 1, 0xA6, 0, 0, 0, 0, 0, 14, 15, kClassDemoC},  // 27
    {0x708, 0xFF, 0x53, 1, 0xA0, 0, 0, 0, 0, 0, 19, 19, kClassDemoC},  // 28
    {0x6E6, 0x51, 0x1B, 0, 0x29, 0, 0, 0, 0, 0, 20, 20, kClassDemoB},  // 29
    {0x6E0, 0x30, 0x0F, 0, 0x0A, 0, 0, 0, 0, 0, 1, 1, kClassDemoA},    // 30
    {0x703, 0x14, 0x4D, 0, 0x90, 0, 0, 0, 0, 0, 14, 14, kClassDemoJ},  // 31
    {0x6F1, 0xFF, 0x3E, 0, 0x94, 1, 0, 0, 0, 0, 25, 25, kClassDemoG},  // 32
    {0x704, 0xFF, 0x4E, 1, 0x97, 0, 0, 0, 0, 0, 20, 20, kClassDemoA},  // 33
    {0x6F7, 0x2C, 0x35, 0, 0x4F, 0, 0, 0, 0, 0, 11, 18, kClassDemoC},  // 34
    {0x701, 0x61, 0x4B, 0, 0x85, 3, 0, 0, 0, 0, 0, 17, kClassDemoI},   // 35
    {0x6F6, 0x12, 0x43, 0, 0x22, 0, 0, 0, 0, 0, 16, 16, kClassDemoA},  // 36
    {0x6F2, 0x45, 0x33, 0, 0x8E, 0, 0, 0, 0, 0, 28, 28, kClassDemoC},  // 37
    {0x6EC, 0x4B, 0x27, 0, 0x6C, 1, 0, 0, 0, 0, 25, 25, kClassDemoF},  // 38
    {0x6F4, 0xFF, 0x40, 1, 0x1B, 0, 0, 0, 0, 0, 19, 19, kClassDemoA},  // 39
    {0x6E8, 0x15, 0x1F, 0, 0x57, 0, 0, 0, 0, 0, 4, 4, kClassDemoA},    // 40
    {0x6E2, 0x37, 0x13, 0, 0x10, 0, 0, 0, 0, 0, 11, 24, kClassDemoA},  // 41
    {0x700, 0x42, 0x4A, 0, 0x7F, 3, 0, 0, 0, 0, 11, 18, kClassDemoI},  // 42
    {0x6D7, 0xFF, 0x01, 0, 0x00, 0, 0, 0, 0, 0, 20, 20, kClassDemoA},  // 43
    {0x705, 0xFF, 0x42, 1, 0x99, 0, 0, 0, 0, 0, 12, 12, kClassDemoA},  // 44
    {0x6F5, 0xFF, 0x41, 1, 0x1F, 0, 0, 0, 0, 0, 22, 22, kClassDemoA},  // 45
    {0x6F8, 0xFF, 0x2D, 1, 0x74, 5, 0, 0, 0, 0, 21, 21, kClassDemoL},  // 46
    {0x6F0, 0xFF, 0x3D, 0, 0x91, 0, 0, 0, 0, 0, 17, 0, kClassDemoA},   // 47
    {0x6F3, 0x1D, 0x3F, 0, 0x18, 0, 0, 0, 0, 0, 0, 0, kClassDemoA},    // 48
    {0x6DF, 0x5D, 0x0D, 0, 0x88, 0, 0, 0, 0, 0, 28, 28, kClassDemoA},  // 49
    {0x6E5, 0x00, 0x19, 0, 0x27, 0, 0, 0, 0, 0, 19, 19, kClassDemoA},  // 50
    {0x6EB, 0x2E, 0x26, 0, 0x6B, 1, 0, 0, 0, 0, 25, 25, kClassDemoF},  // 51
    {0x6FB, 0x36, 0x44, 0, 0x7C, 4, 0, 0, 0, 0, 0, 0, kClassDemoH},    // 52
    {0x6D8, 0xFF, 0x02, 0, 0x02, 0, 0, 0, 0, 0, 20, 20, kClassDemoA},  // 53
    {0x6DC, 0x3B, 0x07, 0, 0x3A, 0, 0, 0, 0, 0, 11, 18, kClassDemoC},  // 54
    {0x6DD, 0x02, 0x09, 0, 0x3F, 0, 0, 0, 0, 0, 2, 2, kClassDemoC},    // 55
    {0x6DB, 0xFF, 0x05, 0, 0x33, 0, 0, 0, 0, 0, 17, 0, kClassDemoA},   // 56
    {0x6FE, 0x3F, 0x48, 0, 0x65, 0, 0, 0, 0, 0, 25, 25, kClassDemoA},  // 57
    {0x6FC, 0x44, 0x45, 0, 0x7E, 3, 0, 0, 0, 0, 11, 18, kClassDemoI},  // 58
    {0x707, 0xFF, 0x52, 1, 0x9F, 0, 0, 0, 0, 0, 0, 0, kClassDemoC},    // 59
    {0x709, 0xFF, 0x54, 1, 0xA1, 0, 0, 0, 0, 0, 14, 15, kClassDemoC},  // 60
    {0x712, 0xFF, 0x5F, 1, 0xB9, 7, 0, 0, 0, 0, 25, 25, kClassDemoM},  // 61
    {0x70B, 0xFF, 0x58, 1, 0xAB, 0, 0, 0, 0, 0, 4, 4, kClassDemoC},    // 62
    {0x715, 0xFF, 0x63, 1, 0xBC, 0, 0, 0, 0, 0, 22, 22, kClassDemoC},  // 63

};
// The array has no written bound, so a missing or extra record fails here. The description
// messages 0x6D7 to 0x716 occur once each, in reel order and not by number. A palette of 0xFF
// reads as -1, so a real one has to stay at 0x7F or below; the highest used is 0x6B. The four
// effect offsets are 0 in every record.
static_assert(std::size(ClassReelEntries) == kClassReelEntryCount);

// Has the same order as the records, so index n here is record n. The null makes it 65 long and
// lets a reader walk from any start without a count. A new record needs its line here, ahead of
// the null.
const ClassReelEntry* const ClassReelList[] = {
    &ClassReelEntries[0],
    &ClassReelEntries[1],
    &ClassReelEntries[2],
    &ClassReelEntries[3],
    &ClassReelEntries[4],
    &ClassReelEntries[5],
    &ClassReelEntries[6],
    &ClassReelEntries[7],
    &ClassReelEntries[8],
    &ClassReelEntries[9],
    &ClassReelEntries[10],
    &ClassReelEntries[11],
    &ClassReelEntries[12],
    &ClassReelEntries[13],
    &ClassReelEntries[14],
    &ClassReelEntries[15],
    &ClassReelEntries[16],
    &ClassReelEntries[17],
    &ClassReelEntries[18],
    &ClassReelEntries[19],
    &ClassReelEntries[20],
    &ClassReelEntries[21],
    &ClassReelEntries[22],
    &ClassReelEntries[23],
    &ClassReelEntries[24],
    &ClassReelEntries[25],
    &ClassReelEntries[26],
    &ClassReelEntries[27],
    &ClassReelEntries[28],
    &ClassReelEntries[29],
    &ClassReelEntries[30],
    &ClassReelEntries[31],
    &ClassReelEntries[32],
    &ClassReelEntries[33],
    &ClassReelEntries[34],
    &ClassReelEntries[35],
    &ClassReelEntries[36],
    &ClassReelEntries[37],
    &ClassReelEntries[38],
    &ClassReelEntries[39],
    &ClassReelEntries[40],
    &ClassReelEntries[41],
    &ClassReelEntries[42],
    &ClassReelEntries[43],
    &ClassReelEntries[44],
    &ClassReelEntries[45],
    &ClassReelEntries[46],
    &ClassReelEntries[47],
    &ClassReelEntries[48],
    &ClassReelEntries[49],
    &ClassReelEntries[50],
    &ClassReelEntries[51],
    &ClassReelEntries[52],
    &ClassReelEntries[53],
    &ClassReelEntries[54],
    &ClassReelEntries[55],
    &ClassReelEntries[56],
    &ClassReelEntries[57],
    &ClassReelEntries[58],
    &ClassReelEntries[59],
    &ClassReelEntries[60],
    &ClassReelEntries[61],
    &ClassReelEntries[62],
    &ClassReelEntries[63],
    nullptr,
};
static_assert(std::size(ClassReelList) == kClassReelEntryCount + 1);

// Higher tiers start earlier and so show more. Tier 0 starts at 53 and covers entries 53 to 63, 11
// classes; tier 1 starts at 47 and covers 17; tier 9 starts at 0 and covers all 64. Each step adds
// six classes, except the one from 29 to 24, which adds five. Putting a record in front of a start
// moves that start, so these numbers must change with the list.
const uint8_t ClassReelTierStart[] = {53, 47, 41, 35, 29, 24, 18, 12, 6, 0};
static_assert(std::size(ClassReelTierStart) == kClassReelTierCount);

// Attribute bits: shape in bits 14-15 of the first word (0 square, 2 tall),
// rotation (0x100) and double size (0x200); size in bits 14-15 of the
// second; the tile in the third. The letters' tiles sit 2 apart in rows of
// 32 sprite tiles; the icons, stars and sparks take tiles after the icons'.
const uint16_t kClassReelLetterSprite[] = {0x8000 | 0x0300, 0x8000, 0};
// The leading 1 is the object count, which the letter and star layouts lack.
const uint16_t kClassReelIconSprite[] = {1, 0x0000, 0x4000, 0};
// 0xF310 is palette 15, priority 0 and tile 0x310; the star's 0xF312 differs only in the tile.
const uint16_t kClassReelSparkSprite[] = {1, 0x0000, 0x0000, 0xF310};
// Rotates without double size, so it is drawn inside its own 16 x 16 box and corners that turn out
// of the box are cut off. The letters set 0x200 as well and get a box of 32 x 64.
const uint16_t kClassReelStarSprite[] = {0x0100, 0x4000, 0xF312};
// The letter and star layouts are bare triples, with no count in front, so they can't be passed
// where a sprite list is expected.
static_assert(std::size(kClassReelLetterSprite) == kClassReelSpriteWords);
static_assert(std::size(kClassReelStarSprite) == kClassReelSpriteWords);

const ClassReelPlace kClassReelStarPlaces[] = {{56, 40}, {176, 28}, {152, 64}};
static_assert(std::size(kClassReelStarPlaces) == kClassReelStarCount);
