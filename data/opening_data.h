// The opening's own tables: the stars of its star field with their sprite
// layouts, the portraits of its montage and text scenes, and the port's
// own layouts of the plates, name plates and frame bars.
#pragma once

#include <cstdint>

// Sprite layouts here: a count, then that many (shape/y, size/x, tile) triples.

// ---- The star field ----

struct OpeningStar {
  uint8_t frame;  // drawn from the frame after this one on
  uint8_t x;
  uint8_t y;
  uint8_t type;  // 0..4
  uint8_t variant;
};
constexpr int kOpeningStarCount = 42;
extern const OpeningStar OpeningStarList[kOpeningStarCount];

// A size of star: its variants alternate the plain and the flipped layout
// and share tile words in pairs.
struct OpeningStarType {
  int variantCount;
  const uint16_t* tileWords;  // one per variant
  const uint16_t* plain;
  const uint16_t* flipped;
};
constexpr int kOpeningStarTypeCount = 5;
extern const OpeningStarType kOpeningStarTypes[kOpeningStarTypeCount];

// ---- The wipe scenes ----

constexpr int kOpeningNamePlateWords = 1 + 3 * 3;
extern const uint16_t kOpeningNamePlateA[kOpeningNamePlateWords];
extern const uint16_t kOpeningNamePlateB[kOpeningNamePlateWords];
// The two bars that frame a wipe scene's picture (the port's own shape).
constexpr int kOpeningFrameBarWords = 1 + 3 * 2;
extern const uint16_t kOpeningFrameBars[kOpeningFrameBarWords];

// ---- The portrait scenes ----

// A portrait's picture: 64 columns in two pages, each page's tiles beside it.
struct OpeningPortraitPictures {
  uint32_t tilesA;
  uint32_t pageA;
  uint32_t tilesB;
  uint32_t pageB;
};
constexpr int kOpeningPortraitCount = 6;
extern const OpeningPortraitPictures kOpeningPortraitPictures[kOpeningPortraitCount];

// How a portrait slides: the picture's direction, its width, and how far
// the picture (near) and its silhouette (far) travel.
struct OpeningPortraitSlide {
  uint32_t colors;  // 176 colours for palettes 0-10
  uint8_t backward;
  int16_t width;
  int16_t nearDistance;
  int16_t farDistance;
};
extern const OpeningPortraitSlide kOpeningPortraitSlides[kOpeningPortraitCount];

// ---- The text scenes ----

// Where a text scene's portrait lives in sprite memory: two sheets and a
// palette; the palette after it holds the shadow colours.
struct OpeningPortraitSlot {
  uint32_t sheet1;  // video RAM
  uint32_t sheet2;
  uint8_t palette;  // sprite palette
};
constexpr int kOpeningPortraitSlotCount = 4;
constexpr int kOpeningPortraitSheetBytes = 0xF00;
extern const OpeningPortraitSlot kOpeningPortraitSlots[kOpeningPortraitSlotCount];

struct OpeningPortraitLoad {
  uint32_t sheet1;
  uint32_t colors;
  uint32_t sheet2;
};

struct OpeningTextScene {
  uint8_t period;       // frames of one blink
  uint8_t length;       // frames of the loading step
  uint8_t plates;       // portraits shown, 2..4
  uint8_t plateFrames;  // frames of the plates' step
  OpeningPortraitLoad portraits[kOpeningPortraitSlotCount];
};
constexpr int kOpeningTextSceneCount = 12;
extern const OpeningTextScene kOpeningTextScenes[kOpeningTextSceneCount];

// Where each plate of a text scene eases in from and to, one row of the
// port's own table per plate count (2, 3, 4). The plates start one after
// the other, kOpeningPlateStagger frames apart.
struct OpeningPlatePlace {
  int16_t startX;
  int16_t endX;
  int16_t y;
  uint8_t shape;  // which window shape (0..4) reveals the backdrop beside it
};
constexpr int kOpeningPlateStagger = 2;
constexpr int kOpeningPlateSlideFrames = 16;
constexpr int kOpeningWindowShapeCount = 5;
extern const OpeningPlatePlace kOpeningPlatePlaces[3][kOpeningPortraitSlotCount];
