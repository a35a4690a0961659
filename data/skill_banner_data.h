// The skill banners' pictures and the triangle attack's partner graphics:
// frame tables, tile maps, tile sets, palettes and sprite scripts (console
// ROM addresses).
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

constexpr int kSkillBannerPictures = 16;
extern const EfxFrame kSkillBannerFrames[kSkillBannerPictures + 1];
extern const uint32_t kSkillBannerMaps[kSkillBannerPictures];
extern const uint32_t kSkillBannerTiles[kSkillBannerPictures];
extern const uint32_t kSkillBannerPalettes[kSkillBannerPictures];
// The banner picture as a BG layer row: per-picture tiles and palette, the
// same maps near and far, the map cleared and the blend restored at the end.
extern const EfxBgLayer kSkillBannerLayer;

// The pegasus variant, by partner (0 first, 1 second).
extern const uint32_t kTriPegasusSpriteScripts[2];
extern const int16_t kTriPegasusSpriteLife[2];
constexpr int kTriPegasusBgMapCount = 6;
extern const uint32_t kTriPegasusBgMaps[kTriPegasusBgMapCount];
// "efxTriPegasusKnightBG" rows, by partner: uncounted, no blend change.
extern const EfxBgLayer kTriPegasusBgLayers[2];

// Tiles by the partner's values.
struct TriPegasusGfx {
  uint32_t spriteTiles;
  uint32_t bgTiles;
};
TriPegasusGfx TriPegasusGfxFor(int partnerClass, int partnerWeapon);

struct TriArmorGfx {
  uint32_t pairScript;
  uint32_t pairTiles;
  uint32_t chargeScript;
  uint32_t chargeTiles;
};
TriArmorGfx TriArmorGfxFor(int partnerClass, int partnerWeapon);

constexpr int kSkillBannerFrameTableCheckCount = 3;
extern const EfxFrameTableCheck kSkillBannerFrameTableChecks[];  // no bound: see efx_frame_table_index.h
