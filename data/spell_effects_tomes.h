// The thunder, ice, wind, light, shine, moon, aura, status and dark tome
// members of the spell effect family: each a starter row and a timeline of
// rows over descriptor layers; their own routines are in
// battleanim/effects/tome_effects.
#pragma once

#include "battleanim/efx_layers.h"
#include "data/efx_frame_table_index.h"

extern const EfxStarterRow kThunderStarter;     // index 25
extern const EfxStarterRow kAlacaliburStarter;  // index 28
extern const EfxStarterRow kLightningStarter;   // index 31
extern const EfxStarterRow kPurgeStarter;       // index 32
extern const EfxStarterRow kDevineStarter;      // index 34
extern const EfxStarterRow kStoneStarter;       // index 62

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

// The members' frame tables with the frames each is meant to last.
constexpr int kTomeFrameTableCheckCount = 10;
extern const EfxFrameTableCheck kTomeFrameTableChecks[kTomeFrameTableCheckCount];
