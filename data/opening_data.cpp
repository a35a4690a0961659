/*
 * Supplies the constant tables behind the opening's star field, wipe-scene sprites, portrait
 * montage and text scenes; nothing here runs by itself. Sprite layouts hold attribute triples in
 * the console's sprite format, and portrait art is named by console ROM address. Tables about the
 * same portrait are joined by row number alone, so their rows must stay in one order. A text
 * scene's plate count decides both how many of its portrait entries are filled and which row of
 * plate places applies. The stars and the text scenes' portraits use overlapping sprite tiles and
 * palettes, so they have to take turns.
 */
#include "data/opening_data.h"

#include <array>

// Rows are sorted by strictly rising frame, from 29 to 142, and crowd together as they go: the
// first two are 20 frames apart, the last ones 1. The variant must stay below the variantCount of
// the row's type; variant 11 at frame 134 is the last of type 4's twelve. The declared bound
// rejects an extra row but fills a missing one with zeros, so kOpeningStarCount changes together
// with the rows.
const OpeningStar OpeningStarList[kOpeningStarCount] = {
    {29, 88, 112, 0, 0},  {49, 160, 120, 0, 2},  {55, 0, 126, 0, 1},   {65, 16, 100, 1, 1},
    {71, 140, 84, 1, 2},  {76, 56, 40, 4, 0},    {81, 200, 72, 1, 0},  {85, 220, 50, 2, 2},
    {89, 66, 54, 3, 1},   {92, 180, 40, 4, 1},   {95, 22, 10, 4, 4},   {98, 14, 78, 2, 0},
    {101, 36, 50, 3, 2},  {103, 120, 26, 4, 2},  {105, 64, 8, 4, 6},   {107, 44, 74, 2, 4},
    {109, 0, 46, 3, 4},   {111, 64, 20, 4, 8},   {113, 112, 6, 4, 10}, {115, 100, 72, 2, 1},
    {117, 232, 22, 3, 3}, {119, 152, 22, 4, 1},  {121, 134, 6, 4, 0},  {123, 128, 50, 2, 5},
    {125, 128, 38, 3, 0}, {126, 38, 24, 4, 2},   {127, 202, 2, 4, 7},  {128, 168, 68, 2, 0},
    {129, 144, 34, 3, 5}, {130, 198, 24, 4, 9},  {131, 0, 2, 4, 2},    {132, 84, 46, 2, 1},
    {133, 88, 30, 3, 3},  {134, 228, 16, 4, 11}, {135, 96, 0, 4, 0},   {136, 204, 42, 3, 4},
    {137, 12, 26, 3, 1},  {138, 210, 16, 4, 5},  {139, 34, 0, 4, 1},   {140, 156, 58, 3, 3},
    {141, 56, 40, 4, 7},  {142, 174, 10, 4, 9},
};
static_assert(std::size(OpeningStarList) == kOpeningStarCount);

namespace {

// A tile word has the palette in its top four bits and the tile number in its low ten, so 0x308A
// is palette 3, tile 0x8A. The next picture starts 0x28 (40) tiles later, exactly what this type's
// 64 x 40 layout covers.
constexpr uint16_t kStar0Tiles[] = {0x308A, 0x308A, 0x30B2, 0x30B2};
constexpr uint16_t kStar1Tiles[] = {0x30DA, 0x30DA, 0x30F2, 0x30F2};
// The first two pictures are 12 tiles apart, the size of a 32 x 24 layout, but the third sits at
// 0x313A, after the last type 4 picture. The words therefore can't be computed from a base and a
// step.
constexpr uint16_t kStar2Tiles[] = {0x310A, 0x310A, 0x3116, 0x3116, 0x313A, 0x313A};
constexpr uint16_t kStar3Tiles[] = {0x3122, 0x3122, 0x3126, 0x3126, 0x312E, 0x312E};
// Two tiles per picture. The jump from 0x312C to 0x3132 leaves room for the four tiles at 0x312E
// that belong to type 3.
constexpr uint16_t kStar4Tiles[] = {0x312A, 0x312A, 0x312C, 0x312C, 0x3132, 0x3132,
                                    0x3134, 0x3134, 0x3136, 0x3136, 0x3138, 0x3138};

// A 64 x 32 piece with two 32 x 8 pieces below it at y 32. The big piece uses 32 tiles, so the
// lower ones begin at tile offsets 0x20 and 0x24.
constexpr uint16_t kStar0Plain[] = {3, 0x4000, 0xC000, 0, 0x4020, 0x4000, 0x20, 0x4020, 0x4020, 0x24};
// Bit 0x1000 of the second word mirrors only the inside of a piece, so pieces that sit side by
// side must also trade places: here the lower two swap tiles 0x20 and 0x24.
constexpr uint16_t kStar0Flipped[] = {3, 0x4000, 0xD000, 0, 0x4020, 0x5000, 0x24, 0x4020, 0x5020, 0x20};
constexpr uint16_t kStar1Plain[] = {2, 0, 0x8000, 0, 0x8000, 0x8020, 0x10};
// With pieces of unequal width the positions change too. In a picture 48 wide, the 16-wide piece
// moves from x 32 to 0 and the 32-wide one from x 0 to 16 (48 - 32).
constexpr uint16_t kStar1Flipped[] = {2, 0x8000, 0x9000, 0x10, 0, 0x9010, 0};
constexpr uint16_t kStar2Plain[] = {2, 0x4000, 0x8000, 0, 0x4010, 0x4000, 8};
// Both pieces span the full width of 32, so the flip bit is enough and no position or tile
// changes.
constexpr uint16_t kStar2Flipped[] = {2, 0x4000, 0x9000, 0, 0x4010, 0x5000, 8};
constexpr uint16_t kStar3Plain[] = {1, 0, 0x4000, 0};
constexpr uint16_t kStar3Flipped[] = {1, 0, 0x5000, 0};
constexpr uint16_t kStar4Plain[] = {1, 0x4000, 0, 0};
constexpr uint16_t kStar4Flipped[] = {1, 0x4000, 0x1000, 0};

}  // namespace

// Row number is the star's type. The variant count is taken from the tile array's length, so
// adding a tile word adds a variant; words go in equal pairs to give each picture a plain and a
// mirrored form.
const OpeningStarType kOpeningStarTypes[kOpeningStarTypeCount] = {
    {static_cast<int>(std::size(kStar0Tiles)), kStar0Tiles, kStar0Plain, kStar0Flipped},  // 0: 32 x 16
    {static_cast<int>(std::size(kStar1Tiles)), kStar1Tiles, kStar1Plain, kStar1Flipped},  // 1
    {static_cast<int>(std::size(kStar2Tiles)), kStar2Tiles, kStar2Plain, kStar2Flipped},  // 2
    {static_cast<int>(std::size(kStar3Tiles)), kStar3Tiles, kStar3Plain, kStar3Flipped},  // 3: 8 x 8
    {static_cast<int>(std::size(kStar4Tiles)), kStar4Tiles, kStar4Plain, kStar4Flipped},  // 4: 16 x 8
};

// Pieces 32, 32 and 16 pixels wide in a row, making an 80 x 16 plate of 20 tiles; each tile offset
// is the sum of the tiles before it (0, 8, 0x10).
const uint16_t kOpeningNamePlateA[kOpeningNamePlateWords] = {
    3, 0x4000, 0x8000, 0, 0x4000, 0x8020, 8, 0x0000, 0x4040, 0x10,
};
// A narrower plate, 56 x 16: pieces 32, 16 and 8 wide at x 0, 32 and 48, using 14 tiles.
const uint16_t kOpeningNamePlateB[kOpeningNamePlateWords] = {
    3, 0x4000, 0x8000, 0, 0x0000, 0x4020, 8, 0x8000, 0x0030, 0xC,
};
// Two 64 x 32 pieces side by side, ending at the bars' position.
const uint16_t kOpeningFrameBars[kOpeningFrameBarWords] = {
    2, 0x40E0, 0xC180, 0, 0x40E0, 0xC1C0, 0,
};

const OpeningPortraitPictures kOpeningPortraitPictures[kOpeningPortraitCount] = {
    {0x08B3D838, 0x08B402F4, 0x08B3F30C, 0x08B406DC},  // 1
    {0x08B408DC, 0x08B4326C, 0x08B42454, 0x08B4359C},  // 2
    {0x08B43810, 0x08B46408, 0x08B453E4, 0x08B46708},  // 3
    {0x08B469B0, 0x08B49430, 0x08B485D8, 0x08B497D8},  // 4
    {0x08B499D8, 0x08B4C8B4, 0x08B4B698, 0x08B4CC70},  // 5
    {0x08B4CEA4, 0x08B4FBA0, 0x08B4E6B8, 0x08B4FFA8},  // 6
};
static_assert(std::size(kOpeningPortraitPictures) == kOpeningPortraitCount);

const OpeningPortraitSlide kOpeningPortraitSlides[kOpeningPortraitCount] = {
    {0x08B4077C, 0, 280, 232, 232},  // 1
    {0x08B436B0, 1, 192, 264, 320},  // 2
    {0x08B46850, 0, 192, 280, 320},  // 3
    {0x08B49878, 1, 272, 264, 240},  // 4
    {0x08B4CD44, 0, 232, 232, 280},  // 5
    {0x08B500B4, 1, 200, 296, 312},  // 6
};
// Each slide row belongs to the picture row of the same index, one less than the portrait number
// beside it. The colour block is 0x160 bytes, 176 colours of two bytes: portrait 1's starts at
// 0x08B4077C and portrait 2's tiles follow at 0x08B408DC.
static_assert(std::size(kOpeningPortraitSlides) == kOpeningPortraitCount);

// Slots are packed 0x1E00 bytes apart, two sheets of kOpeningPortraitSheetBytes each, and the four
// end at 0x06017800, within sprite memory. Palettes go up by two because each slot also needs the
// next one for its shadow. Slots 0 and 1 cover tiles 0 to 0x1DF, which include the star field's
// tiles, so loading a portrait there replaces star graphics.
const OpeningPortraitSlot kOpeningPortraitSlots[kOpeningPortraitSlotCount] = {
    {0x06010000, 0x06010F00, 0},  // 0
    {0x06011E00, 0x06012D00, 2},  // 1
    {0x06013C00, 0x06014B00, 4},  // 2
    {0x06015A00, 0x06016900, 6},  // 3
};
static_assert(std::size(kOpeningPortraitSlots) == kOpeningPortraitSlotCount);

// The plate count must equal the number of portrait triples given, since unlisted ones are left
// zero and zero is no ROM address. Triples are in field order, not ROM order: the colours come
// second but lie after sheet 2, as in 0x08B50AA4 against 0x08B5075C for the first portrait.
const OpeningTextScene kOpeningTextScenes[kOpeningTextSceneCount] = {
    {76,
     39,
     3,
     21,
     {{0x08B50234, 0x08B50AA4, 0x08B5075C},
      {0x08B50AC4, 0x08B513EC, 0x08B51054},
      {0x08B5140C, 0x08B51DF0, 0x08B51A88}}},  // 1
    {18,
     8,
     4,
     19,
     {{0x08B51E10, 0x08B52818, 0x08B5241C},
      {0x08B53290, 0x08B53DA4, 0x08B53928},
      {0x08B52838, 0x08B53270, 0x08B52EB8},
      {0x08B53DC4, 0x08B54870, 0x08B54480}}},                                                      // 2
    {14, 9, 2, 17, {{0x08B54890, 0x08B55110, 0x08B54DE4}, {0x08B55130, 0x08B559D0, 0x08B55658}}},  // 3
    {12,
     10,
     3,
     16,
     {{0x08B559F0, 0x08B56460, 0x08B5609C},
      {0x08B56480, 0x08B56F90, 0x08B56BB8},
      {0x08B56FB0, 0x08B57AD0, 0x08B57770}}},  // 4
    {10,
     11,
     3,
     14,
     {{0x08B57AF0, 0x08B58580, 0x08B581F0},
      {0x08B585A0, 0x08B59084, 0x08B58CDC},
      {0x08B590A4, 0x08B59ACC, 0x08B59764}}},                                                      // 5
    {9, 12, 2, 12, {{0x08B59AEC, 0x08B5A44C, 0x08B5A0F0}, {0x08B5A46C, 0x08B5AD88, 0x08B5A9E4}}},  // 6
    {8,
     13,
     4,
     11,
     {{0x08B5ADA8, 0x08B5B664, 0x08B5B344},
      {0x08B5C878, 0x08B5D120, 0x08B5CE54},
      {0x08B5B684, 0x08B5BFC8, 0x08B5BC4C},
      {0x08B5BFE8, 0x08B5C858, 0x08B5C538}}},                                                      // 7
    {7, 14, 2, 10, {{0x08B5D140, 0x08B5DABC, 0x08B5D700}, {0x08B5DADC, 0x08B5E3C8, 0x08B5E040}}},  // 8
    {6,
     15,
     3,
     9,
     {{0x08B60E7C, 0x08B61784, 0x08B61440},
      {0x08B617A4, 0x08B6201C, 0x08B61CF8},
      {0x08B6203C, 0x08B62900, 0x08B625B4}}},  // 9
    {5,
     16,
     4,
     8,
     {{0x08B5E3E8, 0x08B5EEEC, 0x08B5EB44},
      {0x08B5EF0C, 0x08B5F908, 0x08B5F554},
      {0x08B5F928, 0x08B603E4, 0x08B60088},
      {0x08B60404, 0x08B60E5C, 0x08B60AC0}}},  // 10
    {4,
     17,
     3,
     7,
     {{0x08B62920, 0x08B63268, 0x08B62F4C},
      {0x08B63288, 0x08B63C1C, 0x08B6391C},
      {0x08B63C3C, 0x08B644CC, 0x08B64164}}},                                                     // 11
    {3, 19, 2, 6, {{0x08B644EC, 0x08B65184, 0x08B64D80}, {0x08B651A4, 0x08B65E64, 0x08B65A68}}},  // 12
};
// From scene 2 to 12 the blink period falls from 18 to 3 and the plates' step from 19 to 6, while
// the loading step grows from 8 to 19. The two steps together stay at 24 to 27 frames, so changing
// one alone shifts the rhythm. Scene 1 stands apart with 39 and 21.
static_assert(std::size(kOpeningTextScenes) == kOpeningTextSceneCount);

// Two plates: one high from the left, one low from the right; three and
// four alternate sides down the screen. Each window shape sits beside its
// plate, so the backdrop shows around the portraits.
const OpeningPlatePlace kOpeningPlatePlaces[3][kOpeningPortraitSlotCount] = {
    {{-96, 24, 8, 0}, {256, 136, 84, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},        // two plates
    {{-96, 8, 0, 2}, {256, 144, 52, 3}, {-96, 40, 104, 4}, {0, 0, 0, 0}},    // three plates
    {{-96, 8, 0, 0}, {256, 128, 0, 1}, {-96, 8, 80, 2}, {256, 128, 80, 3}},  // four plates
};
