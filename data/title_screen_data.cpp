/*
 * Defines the title screen's constant tables, computing the derived ones at compile time. Plain
 * sprite layouts are written out, and one semi-transparent copy is made from its plain layout. The
 * sparkle table grows from 31 radius pairs and refers to rays by index, so the rays' order and
 * number matter to it.
 */
#include "data/title_screen_data.h"

#include <array>

namespace {

// Object mode "semi-transparent" in the shape word.
constexpr uint16_t kObjModeSemiTransparent = 0x0400;

template <int N>
constexpr std::array<uint16_t, N> SemiTransparent(const uint16_t (&layout)[N]) {
  std::array<uint16_t, N> result{};
  for (int i = 0; i < N; ++i) result[i] = layout[i];
  // The shape word leads each triple after the count: with 5 sprites, words 1, 4, 7, 10 and 13 get
  // the mode. ORing keeps shape and y.
  for (int sprite = 0; sprite < layout[0]; ++sprite) result[1 + 3 * sprite] |= kObjModeSemiTransparent;
  return result;
}

struct RadiusPair {
  int16_t start;
  int16_t end;
};

// Sparkles 0..30 fly outwards; 31..61 repeat them inwards (radii negated).
constexpr RadiusPair kOutwardRadii[] = {
    {96, 256},  {160, 320}, {112, 384}, {128, 288}, {80, 272},  {144, 368}, {192, 320}, {96, 304},
    {176, 256}, {128, 368}, {112, 288}, {128, 272}, {96, 288},  {160, 352}, {144, 288}, {96, 336},
    {112, 368}, {160, 272}, {160, 384}, {128, 304}, {112, 288}, {96, 352},  {128, 272}, {160, 256},
    {192, 384}, {176, 352}, {128, 304}, {96, 336},  {128, 288}, {112, 320}, {144, 384},
};
constexpr int kOutwardCount = 31;
static_assert(std::size(kOutwardRadii) == kOutwardCount);
static_assert(2 * kOutwardCount == kTitleSparkleCount);
// Sparkles 21..30 take the middle rays again.
constexpr int kFirstRepeatedRay = 21;
constexpr int kRepeatedRayShift = 16;
constexpr int kTitleSparkleTiles = 4;

constexpr TitleSparkle Outward(int n) {
  // Sparkles 21..30 reuse rays 5..14, staying inside the fan: sparkle 25 gets ray 9 and tile 25 %
  // 4 = 1.
  const int direction = n < kFirstRepeatedRay ? n : n - kRepeatedRayShift;
  return {kOutwardRadii[n].start, kOutwardRadii[n].end, static_cast<uint8_t>(direction),
          static_cast<uint8_t>(n % kTitleSparkleTiles)};
}

constexpr std::array<TitleSparkle, kTitleSparkleCount + 1> BuildSparkles() {
  // Zero-filled, so the extra last entry keeps start radius 0; a real sparkle must not start at 0.
  std::array<TitleSparkle, kTitleSparkleCount + 1> table{};
  for (int n = 0; n < kOutwardCount; ++n) {
    table[n] = Outward(n);
    table[kOutwardCount + n] = table[n];
    // Sparkle 0 runs from 96 to 256, sparkle 31 from -96 to -256 on the same ray.
    table[kOutwardCount + n].startRadius = static_cast<int16_t>(-table[n].startRadius);
    table[kOutwardCount + n].endRadius = static_cast<int16_t>(-table[n].endRadius);
  }
  return table;
}

}  // namespace

// Must stay constexpr, as SemiTransparent reads it at compile time. The sprites stand edge to
// edge, 64, 64, 64, 32 and 8 pixels wide, 232 in all.
constexpr uint16_t kTitleLayoutA[kTitleLayoutAWords] = {
    5,                     //
    0x4000, 0xC000, 0,     //
    0x4000, 0xC040, 8,     //
    0x4000, 0xC080, 0x10,  //
    0x0000, 0x80C0, 0x18,  //
    0x8000, 0x40E0, 0x1C,  //
};
const uint16_t kTitleLayoutB[kTitleLayoutBWords] = {
    4,                     //
    0x4000, 0xC000, 0,     //
    0x4000, 0xC040, 8,     //
    0x4000, 0xC080, 0x10,  //
    0x8000, 0x80C0, 0x18,  //
};
const uint16_t kTitleLayoutC[kTitleLayoutCWords] = {
    8,                     //
    0x4000, 0x4000, 0,     //
    0x4000, 0x4020, 4,     //
    0x4000, 0x4040, 8,     //
    0x4000, 0x4060, 0xC,   //
    0x4000, 0x4080, 0x10,  //
    0x4000, 0x40A0, 0x14,  //
    0x4000, 0x40C0, 0x18,  //
    0x0000, 0x00E0, 0x1C,  //
};
const uint16_t kTitleLayoutD[kTitleLayoutDWords] = {
    4,                     //
    0x4000, 0x8000, 0,     //
    0x0000, 0x4020, 4,     //
    0x4000, 0x8030, 0x40,  //
    0x0000, 0x4050, 0x44,  //
};

const uint16_t kTitleSprite16x16[kTitleOneSpriteWords] = {1, 0, 0x4000, 0};
const uint16_t kTitleSprite32x32[kTitleOneSpriteWords] = {1, 0, 0x8000, 0};
const uint16_t kTitleSprite8x8SemiTransparent[kTitleOneSpriteWords] = {1, kObjModeSemiTransparent, 0, 0};
constexpr std::array<uint16_t, kTitleLayoutAWords> kTitleLayoutASemiTransparent =
    SemiTransparent(kTitleLayoutA);

// Neighbours are 3 degrees apart and entry 10 is level; a radius above 127 would not fit int8_t.
const TitleRay TitleRayDirections[kTitleRayCount] = {
    {104, -60}, {107, -54}, {110, -49}, {112, -43}, {114, -37}, {116, -31}, {117, -25},
    {119, -19}, {119, -13}, {120, -6},  {120, 0},   {120, 6},   {119, 13},  {119, 19},
    {117, 25},  {116, 31},  {114, 37},  {112, 43},  {110, 49},  {107, 54},  {104, 60},
};

constexpr std::array<TitleSparkle, kTitleSparkleCount + 1> TitleSparkleTable = BuildSparkles();
