// The layers of the special weapon and skill effects: the special weapon's
// background, the cast glow, the chill's background and its palette frames,
// the dust clouds and the ground dust.
#pragma once

#include <cstdint>

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

// "efxSRankWeaponEffectBG": one picture for 60 frames; it takes none of
// efxLiveSubProcs.
// The chill's background tiles, which the light tome's second blast shares.
constexpr uint32_t kChillBgGfx = 0x0896EFBC;

extern const EfxBgLayer kSpecialWeaponBgLayer;

// "efxMagfcastBG" by variant 0-3.
constexpr int kMagfcastVariantCount = 4;
extern const EfxBgLayer kMagfcastBgLayers[kMagfcastVariantCount];

// "efxChillEffectBG", and the palette frames of "efxChillEffectBGCOL"
// (frame v: the 16 colours at kChillPaletteStrip + 32 v).
extern const EfxBgLayer kChillBgLayer;
extern const EfxFrame kChillBgColFrames[];
constexpr uint32_t kChillPaletteStrip = 0x08985D0C;

// "efxSunakemuriOBJ" by variant 0-2 (its palette follows the terrain) and
// "efxLokmsunaOBJ".
constexpr int kSunakemuriVariantCount = 3;
extern const EfxObjLayer kSunakemuriObjLayers[kSunakemuriVariantCount];
extern const EfxObjLayer kLokmsunaObjLayer;

// The two-word script slash sprites are created on before they are aimed
// at their own scripts: one frame of a sprite list, then the end word.
extern const uint32_t kEfxPlaceholderScript[2];

// The family's frame tables with the frames each is meant to last.
constexpr int kSpecialWeaponFrameTableCheckCount = 7;
extern const EfxFrameTableCheck kSpecialWeaponFrameTableChecks[kSpecialWeaponFrameTableCheckCount];
