// The ending's own tables: the logo's sprite list, the credits' section
// pictures and full-screen illustrations, and the table that ties them to
// the sections of the roll. The pictures themselves live in the user's ROM;
// these tables hold only their ROM addresses.
#pragma once

#include <cstdint>

// The logo: three affine 64 x 32 sprites side by side in affine group 0,
// sprite palette 2, tiles from 0x200.
constexpr int kEndingLogoSpriteWords = 1 + 3 * 3;
extern const uint16_t kEndingLogoSprites[kEndingLogoSpriteWords];

// A picture of the credits roll: compressed tiles and a compressed tile block.
struct CreditsSectionPicture {
  uint32_t tiles;
  uint32_t map;
};

// A full-screen illustration shown between sections of the roll.
constexpr int kCreditsIllustrationChunks = 10;  // compressed tile chunks of up to 2 KB
struct CreditsIllustration {
  uint32_t tiles[kCreditsIllustrationChunks];
  uint32_t map;       // compressed tile block
  uint32_t palettes;  // BG palettes 0-5, 192 bytes
  int32_t holdFrames;
};

// One entry per section: entry j's picture is section j's, and its
// illustration is armed while section j - 1 or an earlier one shows.
struct CreditsSectionEntry {
  const CreditsIllustration* route2Illustration;
  const CreditsIllustration* illustration;  // every other route
  int32_t startPosition;                    // 1/256 pixel
  int32_t endPosition;
  const CreditsSectionPicture* picture;  // null for a blank section
};
static_assert(sizeof(CreditsSectionEntry) == 32);

constexpr int kCreditsSectionCount = 23;
// Bit n set: section n is blank (one solid colour).
constexpr uint32_t kCreditsBlankSectionMask = 0x2154AA;
// Bit j - 1 clear: entry j carries an illustration.
constexpr uint32_t kCreditsIllustrationMask = 0x3EAB55;

extern const CreditsSectionEntry CreditsSectionTable[kCreditsSectionCount];
