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

// The glow no command starts: "efxMagdhisEffectBG" loops its four
// pictures until its main proc ends it.
extern const EfxBgLayer kMagdhisBgLayer;

// The song's and the dance's sprites, which no command starts: 40 and 25
// frames, the song's sound again at its 24th.
extern const EfxObjLayer kSongObjLayer;
extern const EfxObjLayer kDanceObjLayer;

// The two-word script slash sprites (and the sprites of a few tome
// effects) are created on before they are aimed at their own scripts: one
// frame of a sprite list, then the end word.
extern const uint32_t kEfxPlaceholderScript[2];

// The special weapon picture's stretch profile, per line 0-119: from -256
// up to 0 over the upper half and from 0 up to 256 over the lower one.
constexpr int kSRankStretchLines = 120;
struct SRankStretchProfile {
  int16_t lines[kSRankStretchLines];
};
extern const SRankStretchProfile kSRankStretchTable;

// The family's frame tables with the frames each is meant to last.
constexpr int kSpecialWeaponFrameTableCheckCount = 8;
extern const EfxFrameTableCheck kSpecialWeaponFrameTableChecks[];  // no bound: see efx_frame_table_index.h
