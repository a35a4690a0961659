// The title screen's own tables: its sprite layouts, the fan of ray
// directions and the sparkles that fly along them.
#pragma once

#include <array>
#include <cstdint>

// Sprite layouts: a count, then that many (shape/y, size/x, tile) triples.
constexpr int kTitleLayoutAWords = 1 + 3 * 5;
constexpr int kTitleLayoutBWords = 1 + 3 * 4;
constexpr int kTitleLayoutCWords = 1 + 3 * 8;
constexpr int kTitleLayoutDWords = 1 + 3 * 4;
constexpr int kTitleOneSpriteWords = 1 + 3;
extern const uint16_t kTitleLayoutA[kTitleLayoutAWords];
extern const std::array<uint16_t, kTitleLayoutAWords> kTitleLayoutASemiTransparent;
extern const uint16_t kTitleLayoutB[kTitleLayoutBWords];
extern const uint16_t kTitleLayoutC[kTitleLayoutCWords];
extern const uint16_t kTitleLayoutD[kTitleLayoutDWords];
extern const uint16_t kTitleSprite8x8SemiTransparent[kTitleOneSpriteWords];
extern const uint16_t kTitleSprite16x16[kTitleOneSpriteWords];
extern const uint16_t kTitleSprite32x32[kTitleOneSpriteWords];

// A direction of the fan (radius 120, -30 to +30 degrees).
struct TitleRay {
  int8_t x;
  int8_t y;
};
constexpr int kTitleRayCount = 21;
extern const TitleRay TitleRayDirections[kTitleRayCount];

// A sparkle flying along a ray from one radius to another; the entry after
// the last has start radius 0.
struct TitleSparkle {
  int16_t startRadius;
  int16_t endRadius;
  uint8_t direction;  // index into TitleRayDirections
  uint8_t tile;       // 0..3
};
constexpr int kTitleSparkleCount = 62;
extern const std::array<TitleSparkle, kTitleSparkleCount + 1> TitleSparkleTable;
