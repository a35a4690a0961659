// The program's tables of the hit sparks, the screen flashes and the HP-bar
// colour pulse: the spark layers with their ROM graphics, the whole-screen
// flash and fade layers, and the frame tables that time them.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

enum SparkVariant { kSparkPlain, kSparkPiercing, kSparkVariantCount };

// A critical spark: one picture for the whole blow, its colours stepped
// through 16 palettes that follow one another in the ROM.
extern const EfxStaticBgLayer kCriticalSparkBgLayers[kSparkVariantCount];
extern const EfxBgColLayer kCriticalSparkPaletteLayers[kSparkVariantCount];
// A normal spark: one palette, a tile map per frame (the same near and far).
extern const EfxBgLayer kNormalSparkBgLayers[kSparkVariantCount];

// "efxFlashBG" (tree 0): white, red, black, or what the work buffer holds.
extern const EfxFadeLayer kFlashBgWhiteLayer;
extern const EfxFadeLayer kFlashBgRedLayer;
extern const EfxFadeLayer kFlashBgBlackLayer;
extern const EfxFadeLayer kFlashBgLayer;
// "efxWhiteOUT", "efxWhiteIN", "efxBlackOUT", "efxBlackIN" (tree 0).
extern const EfxFadeLayer kWhiteOutLayer;
extern const EfxFadeLayer kWhiteInLayer;
extern const EfxFadeLayer kBlackOutLayer;
extern const EfxFadeLayer kBlackInLayer;

// The HP bars' colour pulse: the level 0 (own colours) to 5 (the target
// colours), and the frame of the colours of a bar above 80 HP.
extern const EfxFrame kHpBarColourLevelFrames[];
extern const EfxFrame kHpBarHighHpFrames[];

// This family's rows of the frame-table check.
constexpr int kHitSparkFrameTableCheckCount = 5;
extern const EfxFrameTableCheck kHitSparkFrameTableChecks[];  // no bound: see efx_frame_table_index.h
