// The thunder, ice, wind, light, shine, moon, aura, status and dark tome
// members of the spell effect family: each a starter row and a timeline of
// rows over descriptor layers; their own routines are in
// battleanim/effects/tome_effects.
#pragma once

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

extern const EfxStarterRow kThunderStarter;       // index 25
extern const EfxStarterRow kAlacaliburStarter;    // index 28
extern const EfxStarterRow kLightningStarter;     // index 31
extern const EfxStarterRow kPurgeStarter;         // index 32
extern const EfxStarterRow kDevineStarter;        // index 34
extern const EfxStarterRow kStoneStarter;         // index 62
extern const EfxStarterRow kExcaliburStarter;     // index 53
extern const EfxStarterRow kResireStarter;        // index 30
extern const EfxStarterRow kShineStarter;         // index 51
extern const EfxStarterRow kFenrirStarter;        // index 37
extern const EfxStarterRow kMistyrainStarter;     // index 29
extern const EfxStarterRow kHazymoonStarter;      // index 36
extern const EfxStarterRow kLunaStarter;          // index 52
extern const EfxStarterRow kOuraStarter;          // index 55
extern const EfxStarterRow kFimbulvetrStarter;    // index 27
extern const EfxStarterRow kThunderstormStarter;  // index 26

extern const EfxBgLayer kThunderBgLayer;
extern const EfxBgColLayer kThunderBgColLayer;
extern const EfxObjLayer kThunderObjLayer;
extern const EfxBgLayer kLightningBgLayer;
extern const EfxBgLayer kPurgeBgLayer;
extern const EfxObjLayer kPurgeParticleLayer;
extern const EfxBgLayer kDevineBgLayer;
extern const EfxBgLayer kDevineBg2Layer;
extern const EfxBgLayer kDevineBg3Layer;
extern const EfxObjLayer kDevineObjLayer;
extern const EfxObjLayer kAlacaliburObjLayer;
extern const EfxBgLayer kAlacaliburBgLayer;
extern const EfxBgColLayer kAlacaliburBgColLayer;
extern const EfxObjLayer kStoneObjLayer;
extern const EfxBgLayer kStoneBgLayer;
extern const EfxBgLayer kMistyrainBgLayer;
extern const EfxBgLayer kMistyrainBg2Layer;
extern const EfxObjLayer kMistyrainObjLayer;
extern const EfxObjLayer kShineParticleLayer;
extern const EfxObjLayer kHazymoonParticleLayer;
extern const EfxObjLayer kHazymoonObj2Layer;
extern const EfxStaticBgLayer kExcaliburBgLayer;
extern const EfxBgLayer kSuperdruidBg3Layer;
extern const EfxObjLayer kSuperdruidObj2Layer;
extern const EfxBgColLayer kGespenstBgCol2Layer;

// The emitters and their particles' places: Purge's and Hazymoon's on the
// screen, Shine's from the opponent (x negated on the right side).
constexpr int kPurgeParticleCount = 7;
extern const EfxPoint kPurgeParticlePositions[kPurgeParticleCount];
constexpr int kShineParticleCount = 4;
extern const EfxPoint kShineParticleOffsets[kShineParticleCount];
constexpr int kHazymoonParticleCount = 6;
extern const EfxPoint kHazymoonParticlePositions[kHazymoonParticleCount];
extern const EfxEmitterLayer kPurgeEmitterLayer;
extern const EfxEmitterLayer kShineEmitterLayer;
extern const EfxEmitterLayer kHazymoonEmitterLayer;
extern const EfxEmitterLayer kFenrirScatterLayer;

// "efxResireBG": its first table, its return table and its graphics by
// value (the tile maps are an address list).
extern const EfxFrame kResireFirstFrames[];
extern const EfxFrame kResireReturnFrames[];
extern const uint32_t kResireBgGfx[];
constexpr uint32_t kResireBgPalette = 0x08876C64;
// The sprite colours and tiles of Fenrir's scatter.
constexpr uint32_t kFenrirScatterPalette = 0x0889C0FC;
constexpr uint32_t kFenrirScatterGfx = 0x0889B560;
// "efxGespenstBG4"'s colours, also the strip of "efxGespenstBGCOL2".
constexpr uint32_t kGespenstColorStrip = 0x0897284C;

// The lens tables of Luna's and Excalibur's line bends: -256 up to 0 over
// the first half, 0 up to 256 over the second.
constexpr int kLunaLensLines = 96;
constexpr int kExcaliburLensLines = 128;
struct EfxLensTable {
  int16_t values[kExcaliburLensLines];  // the first lines of the lens; the rest 0
};
extern const EfxLensTable kLunaLensTable;
extern const EfxLensTable kExcaliburLensTable;

// The members' frame tables with the frames each is meant to last.
constexpr int kTomeFrameTableCheckCount = 32;
extern const EfxFrameTableCheck kTomeFrameTableChecks[];  // no bound: see efx_frame_table_index.h
